#include <math.h>
#include <errno.h>

/* Newton's steps from a first guess whose exponent is half the argument's. */
double sqrt(double x)
{
    double g, scale = 1.0;
    unsigned char i;

    if (x <= 0.0) {
        if (x < 0.0)
            errno = EDOM;
        return 0.0;
    }
    g = x;
    while (g >= 4.0) {
        g = g / 4.0;
        scale = scale * 2.0;
    }
    while (g < 0.25) {
        g = g * 4.0;
        scale = scale / 2.0;
    }
    g = (g + 1.0) / 2.0 * scale;
    for (i = 0; i < 6; ++i)
        g = (g + x / g) / 2.0;
    return g;
}
