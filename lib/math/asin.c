#include <math.h>
#include <errno.h>

double asin(double x)
{
    if (x > 1.0 || x < -1.0) {
        errno = EDOM;
        return 0.0;
    }
    if (x == 1.0)
        return 1.5707963268;
    if (x == -1.0)
        return -1.5707963268;
    return atan(x / sqrt((1.0 - x) * (1.0 + x)));
}
