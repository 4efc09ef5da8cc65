/* e2e: runs=always error=3530 an automatic array with an initialiser of
   more than 255 bytes (more than a bank of the compiled stack holds) is
   refused with a message, in a function called twice */
#include "e2e.h"

volatile unsigned char o;

static unsigned char pick(void)
{
    unsigned char a[300] = {1, 2, 3};
    return a[o];
}

int main(void)
{
    CHECK(1, pick() == 1);
    CHECK(2, pick() == 1);
    e2e_finish();
    return 0;
}
