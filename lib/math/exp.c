#include <math.h>
#include <errno.h>

/* e^x = 2^n * e^r with n the nearest integer to x / ln 2 and |r| <= ln 2 / 2;
   e^r from its series, which is close enough to that width after seven terms.
   ln 2 is taken in two parts, the first of 9 bits, so that n times it (n has
   up to 8 bits) is exact in the 16 bits of the 24-bit form too. */
double exp(double x)
{
    double r, p;
    int n;

    if (x > 88.7) {
        errno = ERANGE;
        return HUGE_VAL;
    }
    if (x < -87.3)
        return 0.0;
    n = (int)floor(x * 1.4426950409 + 0.5);
    r = x - (double)n * 0.693359375;
    r = r - (double)n * -2.1219444005469058e-4;
    p = 1.0 + r * (1.0 + r * (0.5 + r * (0.16666666667 + r * (0.041666666667
        + r * (0.0083333333333 + r * 0.0013888888889)))));
    return ldexp(p, n);
}
