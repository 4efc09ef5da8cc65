/* e2e: runs=always families=qel14,qel14e options=--double=32 doubles of 32
   bits (--double=32): sums and products that need more than the 24-bit
   form's 16 bits of mantissa, conversions of longs that it cannot hold,
   comparisons that differ only in the low bits, and math.h (sqrt, exp,
   log) to the 32-bit form's precision (the float routines are more
   than the Qel12 chip's program memory holds) */
#include <math.h>
#include "e2e.h"

volatile double one = 1.0, third, tiny = 1e-6, big = 16777215.0;
volatile long lv = 1234567L;

static int close7(double a, double b)
{
    double d = a - b, m = b < 0 ? -b : b;
    if (d < 0)
        d = -d;
    return d <= (m < 1.0 ? 1.0 : m) * 3e-7;
}

int main(void)
{
    double d;
    long l;

    CHECK(1, sizeof(double) == 4);
    CHECK(2, one + tiny != one && one + tiny > one);
    d = big;
    l = (long)d;
    CHECK(3, l == 16777215L && (long)(d - 1.0) == 16777214L);
    d = lv;
    CHECK(4, (long)d == 1234567L && (long)(d * 3.0) == 3703701L);
    third = one / 3.0;
    CHECK(5, close7(third * 3.0, 1.0) && third > 0.3333333 && third < 0.3333334);
    CHECK(6, close7(sqrt(2.0), 1.41421356) && close7(sqrt(big), 4095.99988));
    CHECK(7, close7(exp(1.0), 2.71828183) && close7(log(10.0), 2.30258509));
    e2e_finish();
    return 0;
}
