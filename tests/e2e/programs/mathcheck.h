/* Shared by the math.h programs: a comparison within a relative tolerance
   that the 24-bit double holds (absolute below 1), and arguments the
   compiler cannot fold. */
#ifndef MATHCHECK_H
#define MATHCHECK_H

static int close(double a, double b)
{
    double d = a - b, m = b < 0 ? -b : b;
    if (d < 0)
        d = -d;
    return d <= (m < 1.0 ? 1.0 : m) * 2e-4;
}

volatile double vhalf = 0.5, vtwo = 2.0, vneg = -1.25, vbig = 100.0;

#endif
