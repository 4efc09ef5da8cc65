#include <math.h>

/* Both parts take the sign of x, also where they are zero. */
double modf(double x, double *ip)
{
    double i, f;

    if (x == 0.0) {
        *ip = x;
        return x;
    }
    if (x >= 8388608.0 || x <= -8388608.0)
        i = x;
    else
        i = (double)(long)x;
    f = x - i;
    if (x < 0.0) {
        if (i == 0.0)
            i = -0.0;
        if (f == 0.0)
            f = -0.0;
    }
    *ip = i;
    return f;
}
