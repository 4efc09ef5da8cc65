#include <math.h>

/* Values of 2^23 and more have no fraction in either float form; a zero
   keeps its sign. */
double floor(double x)
{
    double i;

    if (x >= 8388608.0 || x <= -8388608.0 || x == 0.0)
        return x;
    i = (double)(long)x;
    if (i > x)
        i = i - 1.0;
    return i;
}
