#include <math.h>

/* The sine (cosine when the quadrant is one further on) of x: x less the
   nearest multiple of pi/2 (taken in two parts so the difference keeps its
   bits) lies within pi/4 of zero, where the series of sine and cosine need
   five terms. */
double __sincos(double x, unsigned char quadrant)
{
    double n, r, s;

    n = floor(x * 0.63661977237 + 0.5);
    r = x - n * 1.5703125;
    r = r - n * 4.8382679490e-4;
    quadrant += (unsigned char)((long)fmod(n, 4.0) & 3);
    s = r * r;
    if (quadrant & 1)
        r = 1.0 - s * (0.5 - s * (0.041666666667 - s * (0.0013888888889 - s * 2.4801587302e-5)));
    else
        r = r * (1.0 - s * (0.16666666667 - s * (0.0083333333333 - s * (1.9841269841e-4 - s * 2.7557319224e-6))));
    return (quadrant & 2) ? -r : r;
}
