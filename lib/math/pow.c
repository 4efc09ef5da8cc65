#include <math.h>
#include <errno.h>

/* x^k by squaring: exact while the powers fit the form (10^3 is 1000). */
static double ipow(double x, unsigned int k)
{
    double r = 1.0;

    for (;;) {
        if (k & 1)
            r = r * x;
        k >>= 1;
        if (k == 0)
            return r;
        x = x * x;
    }
}

/* x^y: a whole y of int's range by multiplications (a negative one as
   1 / x^-y, which is 0 or infinity when x^-y is out of range), any other y
   as e^(y ln x), where x must be positive. */
double pow(double x, double y)
{
    double r;
    unsigned char negative = 0;
    unsigned int k;

    if (y == 0.0)
        return 1.0;
    if (x == 0.0) {
        if (y < 0.0) {
            errno = EDOM;
            return HUGE_VAL;
        }
        return 0.0;
    }
    if (y >= -32767.0 && y <= 32767.0 && floor(y) == y) {
        k = (unsigned int)(int)(y < 0.0 ? -y : y);
        r = ipow(x, k);
        if (y < 0.0)
            r = 1.0 / r;
        if (r - r != 0.0)
            errno = ERANGE;
        return r;
    }
    if (x < 0.0) {
        if (floor(y) != y) {
            errno = EDOM;
            return 0.0;
        }
        x = -x;
        negative = fmod(y, 2.0) != 0.0;
    }
    r = exp(y * log(x));
    return negative ? -r : r;
}
