#include <math.h>

/* Near zero e^x - e^-x loses its bits: the series is used there. */
double sinh(double x)
{
    double e, s;

    if (x < 0.5 && x > -0.5) {
        s = x * x;
        return x * (1.0 + s * (0.16666666667 + s * (0.0083333333333 + s * 1.9841269841e-4)));
    }
    e = exp(x);
    return (e - 1.0 / e) * 0.5;
}
