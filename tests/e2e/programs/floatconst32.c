/* e2e: runs=always options=--double=32 a 32-bit
   double converted to the 24-bit float at run time and as a constant,
   both rounded to nearest with ties to even; doubles converted to the
   3-byte integer types */
#include "e2e.h"

volatile double d;
volatile float f;
volatile short long t;
volatile unsigned short long ut;

int main(void)
{
    CHECK(1, sizeof(double) == 4 && sizeof(float) == 3);
    d = 1.0000152587890625;
    f = d;
    CHECK(2, f == 1.0000152587890625f && f == 1.0f);
    d = 1.0000457763671875;
    f = d;
    CHECK(3, f == 1.0000457763671875f && f > 1.00004f);
    CHECK(4, (long)(double)16777217L == 16777216L);
    d = -8388608.0;
    t = d;
    CHECK(5, t == -8388608L);
    d = 8388607.0;
    t = (short long)d;
    CHECK(6, t == 8388607L);
    d = -4194303.5;
    t = (short long)d;
    CHECK(9, t == -4194303L);
    d = 16777215.0;
    ut = d;
    CHECK(7, ut == 16777215UL);
    d = -2.5;
    t = d;
    CHECK(8, t == -2);
    e2e_finish();
    return 0;
}
