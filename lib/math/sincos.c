#include <math.h>

/* pi/2 in three parts: the first two short enough that n times them is
   exact in the form's fraction bits (for n below 2^8), so that x less n pi/2
   keeps its bits near a multiple of pi too. */
#if sizeof(double) == 4
#define PIO2_MID 4.8382580280303955e-4
#define PIO2_LOW 9.920935796805404e-10
#else
#define PIO2_MID 4.84466552734375e-4
#define PIO2_LOW -6.397578377557687e-7
#endif

/* The sine (cosine when the quadrant is one further on) of x: x less the
   nearest multiple of pi/2 lies within pi/4 of zero, where the series of
   sine and cosine need five terms. */
double __sincos(double x, unsigned char quadrant)
{
    double n, r, s;

    n = floor(x * 0.63661977237 + 0.5);
    r = x - n * 1.5703125;
    r = r - n * PIO2_MID;
    r = r - n * PIO2_LOW;
    quadrant += (unsigned char)((long)fmod(n, 4.0) & 3);
    s = r * r;
    if (quadrant & 1)
        r = 1.0 - s * (0.5 - s * (0.041666666667 - s * (0.0013888888889 - s * 2.4801587302e-5)));
    else
        r = r * (1.0 - s * (0.16666666667 - s * (0.0083333333333 - s * (1.9841269841e-4 - s * 2.7557319224e-6))));
    return (quadrant & 2) ? -r : r;
}
