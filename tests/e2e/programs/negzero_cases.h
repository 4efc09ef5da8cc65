/* ceil, floor and modf give a zero of the sign C gives it: the bits of
   each result are checked, since the two zeros compare equal. */
#ifndef NEGZERO_CASES_H
#define NEGZERO_CASES_H

#include <math.h>

union dbits {
    double d;
    unsigned char b[sizeof(double)];
};

volatile double in;

/* 1 for -0, 0 for +0, 2 for any other value. */
static unsigned char zeroSign(double v)
{
    union dbits u;
    unsigned char k, rest = 0;

    u.d = v;
    for (k = 0; k + 1 < sizeof(double); ++k)
        rest |= u.b[k];
    rest |= u.b[sizeof(double) - 1] & 0x7F;
    if (rest != 0)
        return 2;
    return u.b[sizeof(double) - 1] >> 7;
}

static const struct {
    double x;
    unsigned char ceilSign, floorSign, wholeSign, fracSign;
} zeroCases[] = {
    {-0.5, 1, 2, 1, 2},  {-0.0, 1, 1, 1, 1},  {0.0, 0, 0, 0, 0},
    {0.25, 2, 0, 0, 2},  {-0.25, 1, 2, 1, 2}, {-2.0, 2, 2, 2, 1},
    {3.0, 2, 2, 2, 0},   {-16777216.0, 2, 2, 2, 1},
};

static void negZeroChecks(void)
{
    unsigned char k;
    double whole, frac;

    for (k = 0; k < sizeof zeroCases / sizeof zeroCases[0]; ++k) {
        in = zeroCases[k].x;
        CHECK(10 + k, zeroSign(ceil(in)) == zeroCases[k].ceilSign);
        CHECK(20 + k, zeroSign(floor(in)) == zeroCases[k].floorSign);
        frac = modf(in, &whole);
        CHECK(30 + k, zeroSign(whole) == zeroCases[k].wholeSign && zeroSign(frac) == zeroCases[k].fracSign);
    }
    /* the values around the zeros stay as they were */
    in = -0.75;
    CHECK(40, ceil(in) == 0.0 && floor(in) == -1.0);
    frac = modf(in, &whole);
    CHECK(41, frac == -0.75 && whole == 0.0);
    in = -2.5;
    frac = modf(in, &whole);
    CHECK(42, frac == -0.5 && whole == -2.0 && ceil(in) == -2.0 && floor(in) == -3.0);
}

#endif
