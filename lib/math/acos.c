#include <math.h>
#include <errno.h>

/* acos(x) = 2 atan(sqrt((1 - x) / (1 + x))), which keeps its bits near 1. */
double acos(double x)
{
    if (x > 1.0 || x < -1.0) {
        errno = EDOM;
        return 0.0;
    }
    if (x == -1.0)
        return 3.1415926536;
    return 2.0 * atan(sqrt((1.0 - x) / (1.0 + x)));
}
