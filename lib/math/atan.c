#include <math.h>

/* atan(x) = pi/2 - atan(1/x) above 1, and pi/6 + atan((x sqrt 3 - 1) /
   (x + sqrt 3)) above tan(pi/12); below that the series needs five terms. */
double atan(double x)
{
    double base = 0.0, s;
    unsigned char negative = 0, inverted = 0;

    if (x < 0.0) {
        negative = 1;
        x = -x;
    }
    if (x > 1.0) {
        inverted = 1;
        x = 1.0 / x;
    }
    if (x > 0.26794919243) {
        base = 0.52359877560;
        x = (x * 1.7320508076 - 1.0) / (x + 1.7320508076);
    }
    s = x * x;
    x = base + x * (1.0 - s * (0.33333333333 - s * (0.2 - s * (0.14285714286 - s * 0.11111111111))));
    if (inverted)
        x = 1.5707963268 - x;
    return negative ? -x : x;
}
