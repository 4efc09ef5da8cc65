#include <math.h>

double ceil(double x)
{
    double i;

    if (x >= 8388608.0 || x <= -8388608.0)
        return x;
    i = (double)(long)x;
    if (i < x)
        i = i + 1.0;
    return i;
}
