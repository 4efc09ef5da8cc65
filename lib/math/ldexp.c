#include <math.h>

double ldexp(double x, int e)
{
    while (e > 0) {
        x = x * 2.0;
        --e;
    }
    while (e < 0) {
        x = x / 2.0;
        ++e;
    }
    return x;
}
