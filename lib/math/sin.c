#include <math.h>

extern double __sincos(double x, unsigned char quadrant);

double sin(double x)
{
    return __sincos(x, 0);
}
