#include <math.h>
#include <errno.h>

extern double __sincos(double x, unsigned char quadrant);

double tan(double x)
{
    double c = __sincos(x, 1);

    if (c == 0.0) {
        errno = ERANGE;
        return HUGE_VAL;
    }
    return __sincos(x, 0) / c;
}
