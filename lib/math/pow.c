#include <math.h>
#include <errno.h>

/* x^y = e^(y ln |x|); a negative x needs a whole y, whose parity gives
   the sign. */
double pow(double x, double y)
{
    double r;
    unsigned char negative = 0;

    if (y == 0.0)
        return 1.0;
    if (x == 0.0) {
        if (y < 0.0) {
            errno = EDOM;
            return HUGE_VAL;
        }
        return 0.0;
    }
    if (x < 0.0) {
        if (floor(y) != y) {
            errno = EDOM;
            return 0.0;
        }
        x = -x;
        negative = fmod(y, 2.0) != 0.0;
    }
    r = exp(y * log(x));
    return negative ? -r : r;
}
