#include <math.h>

extern double __sincos(double x, unsigned char quadrant);

double cos(double x)
{
    return __sincos(x, 1);
}
