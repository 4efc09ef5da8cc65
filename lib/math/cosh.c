#include <math.h>

double cosh(double x)
{
    double e = exp(x);

    return (e + 1.0 / e) * 0.5;
}
