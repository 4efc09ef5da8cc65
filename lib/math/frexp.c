#include <math.h>

/* x = m * 2^e with 0.5 <= |m| < 1 (x == 0 gives 0 and 0). */
double frexp(double x, int *e)
{
    int n = 0;
    unsigned char negative = 0;

    if (x < 0.0) {
        negative = 1;
        x = -x;
    }
    if (x != 0.0) {
        while (x >= 1.0) {
            x = x / 2.0;
            ++n;
        }
        while (x < 0.5) {
            x = x * 2.0;
            --n;
        }
    }
    *e = n;
    return negative ? -x : x;
}
