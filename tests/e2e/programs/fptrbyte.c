/* e2e: runs=always byte results of calls through pointers to functions:
   with and without parameters, signed and unsigned, from a table */
#include "e2e.h"

unsigned char g = 5;
signed char sg = 5;
volatile unsigned char pick = 1;

static unsigned char inc(unsigned char x) { return (unsigned char)(g + x); }
static unsigned char dbl(unsigned char x) { return (unsigned char)(x + x); }
static unsigned char get(void) { return g; }
static signed char neg(signed char x) { return (signed char)(~sg + x - x); }

static unsigned char (*const tab[2])(unsigned char) = {inc, dbl};

int main(void)
{
    unsigned char (*f)(unsigned char);
    unsigned char (*f0)(void);
    signed char (*fs)(signed char);
    unsigned long l;
    unsigned char v;

    f = inc;
    f0 = get;
    fs = neg;
    CHECK(1, f(1) == 6);
    v = f(2);
    CHECK(2, v == 7);
    CHECK(3, f0() == 5);
    l = (unsigned long)fs(1);
    CHECK(4, l == 0xFFFFFFFAUL);
    CHECK(5, tab[pick](9) == 18 && tab[0](9) == 14);
    f = pick ? dbl : inc;
    v = f(21);
    CHECK(6, v == 42);
    e2e_finish();
    return 0;
}
