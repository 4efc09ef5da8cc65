#include <math.h>

double modf(double x, double *ip)
{
    double i;

    if (x >= 8388608.0 || x <= -8388608.0)
        i = x;
    else
        i = (double)(long)x;
    *ip = i;
    return x - i;
}
