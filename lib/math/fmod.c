#include <math.h>

/* x - n * y with n = x / y truncated toward zero; y == 0 gives 0. */
double fmod(double x, double y)
{
    double n;

    if (y == 0.0)
        return 0.0;
    n = x / y;
    if (n >= 8388608.0 || n <= -8388608.0)
        return 0.0;
    n = (double)(long)n;
    return x - n * y;
}
