#include <math.h>
#include <errno.h>

/* x = m * 2^e with sqrt(1/2) <= m < sqrt(2); ln m = 2 atanh(f) with
   f = (m - 1) / (m + 1), which stays below 0.172 in size. */
double log(double x)
{
    double m, f, s;
    int e;

    if (x <= 0.0) {
        errno = x < 0.0 ? EDOM : ERANGE;
        return -HUGE_VAL;
    }
    m = frexp(x, &e);
    if (m < 0.70710678118) {
        m = m * 2.0;
        --e;
    }
    f = (m - 1.0) / (m + 1.0);
    s = f * f;
    f = 2.0 * f * (1.0 + s * (0.33333333333 + s * (0.2 + s * (0.14285714286 + s * 0.11111111111))));
    return f + (double)e * 0.69314718056;
}
