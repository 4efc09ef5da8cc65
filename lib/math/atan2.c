#include <math.h>

/* The angle of the point (x, y), from -pi to pi. */
double atan2(double y, double x)
{
    double a;

    if (x == 0.0) {
        if (y == 0.0)
            return 0.0;
        return y > 0.0 ? 1.5707963268 : -1.5707963268;
    }
    a = atan(y / x);
    if (x < 0.0)
        a = y < 0.0 ? a - 3.1415926536 : a + 3.1415926536;
    return a;
}
