#include <math.h>

/* x less the multiple of y that leaves a remainder smaller than y, with the
   sign of x; exact at every size of quotient. y == 0 (and an infinite x)
   gives 0. The multiple is taken off as y times powers of two, from the
   largest that fits down to y itself: while x < 2t, x - t is exact. */
double fmod(double x, double y)
{
    double t;
    unsigned char negative = 0;

    if (y == 0.0 || x - x != 0.0)
        return 0.0;
    if (y < 0.0)
        y = -y;
    if (x < 0.0) {
        negative = 1;
        x = -x;
    }
    t = y;
    while (x - t >= t)
        t = t + t;
    for (;;) {
        if (x >= t)
            x = x - t;
        if (t == y)
            break;
        t = t * 0.5;
    }
    return negative ? -x : x;
}
