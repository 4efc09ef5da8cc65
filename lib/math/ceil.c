#include <math.h>

/* A zero and a value between -1 and 0 give a zero of their own sign. */
double ceil(double x)
{
    double i;

    if (x >= 8388608.0 || x <= -8388608.0 || x == 0.0)
        return x;
    i = (double)(long)x;
    if (i < x)
        i = i + 1.0;
    else if (i == 0.0)
        return -0.0;
    return i;
}
