/* e2e: runs=always a table of functions whose only call through it lies in
   functions no root reaches: the table's initialisers still link */
#include "e2e.h"

unsigned char g = 3;

static unsigned char h0(unsigned char x) { return (unsigned char)(x + 1); }
static unsigned char h1(unsigned char x) { return (unsigned char)(x + 2); }

unsigned char (*tab[2])(unsigned char) = {h0, h1};

static int inner(void)
{
    g = tab[g & 1](5);
    return 0;
}

static int outer(void) { return inner(); }

int main(void)
{
    CHECK(1, g == 3);
    e2e_finish();
    return 0;
}
