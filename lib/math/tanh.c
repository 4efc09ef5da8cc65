#include <math.h>

/* tanh x = (e^2x - 1) / (e^2x + 1); near zero from the series, and
   1 in size beyond 10, where e^2x has long outgrown the 1. */
double tanh(double x)
{
    double e, s;

    if (x > 10.0)
        return 1.0;
    if (x < -10.0)
        return -1.0;
    if (x < 0.25 && x > -0.25) {
        s = x * x;
        return x * (1.0 - s * (0.33333333333 - s * (0.13333333333 - s * (0.053968253968 - s * 0.021869488536))));
    }
    e = exp(2.0 * x);
    return (e - 1.0) / (e + 1.0);
}
