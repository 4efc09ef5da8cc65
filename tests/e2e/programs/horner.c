/* e2e: runs=always
   Polynomials in Horner form nested fourteen deep, in int, long and (beyond
   Qel12, whose program memory the float routines outgrow) double, against
   the same polynomial worked out in a loop over its coefficients in the same
   order. A nested expression is labelled in time that grows with its depth,
   so the program builds quickly. */
#include "e2e.h"

static int hi(int x)
{
    return 1 + x * (1 + x * (1 + x * (1 + x * (1 + x * (1 + x * (1 + x * (1 + x * (1 + x * (1 + x * (1 + x * (1 + x * (1 + x * (1 + x * 1)))))))))))));
}

static int hloop(int x)
{
    unsigned char k;
    int a = 1;
    for (k = 0; k < 14; k++)
        a = 1 + x * a;
    return a;
}

static long hl(long x)
{
    return 7 + x * ((-3) + x * (2 + x * (5 + x * ((-1) + x * (4 + x * (3 + x * ((-6) + x * (1 + x * (2 + x * ((-2) + x * (3 + x * (1 + x * (2 + x * (-1))))))))))))));
}

static const signed char lc[15] = {7, -3, 2, 5, -1, 4, 3, -6, 1, 2, -2, 3, 1, 2, -1};

static long hlloop(long x)
{
    signed char k;
    long a = lc[14];
    for (k = 13; k >= 0; k--)
        a = lc[k] + x * a;
    return a;
}

#ifndef _QEL12
static double hd(double r)
{
    return 1.0 + r * (0.5 + r * (0.25 + r * (1.0 + r * (0.5 + r * (0.25 + r * (1.0 + r * (0.5 + r * (0.25 + r * (1.0 + r * (0.5 + r * (0.25 + r * (1.0 + r * (0.5 + r * 0.25)))))))))))));
}

static const double dc[15] = {1.0, 0.5, 0.25, 1.0, 0.5, 0.25, 1.0, 0.5, 0.25, 1.0, 0.5, 0.25, 1.0, 0.5, 0.25};

static double hdloop(double r)
{
    signed char k;
    double a = dc[14];
    for (k = 13; k >= 0; k--)
        a = dc[k] + r * a;
    return a;
}
#endif

volatile int xi[4] = {2, -2, 1, 0};
volatile long xl[4] = {3, -3, 1, 0};

int main(void)
{
    unsigned char i;

    CHECK(1, hi(2) == 32767);
    for (i = 0; i < 4; i++)
        CHECK(2, hi(xi[i]) == hloop(xi[i]));
    CHECK(3, hl(0) == 7 && hl(1) == 17);
    for (i = 0; i < 4; i++)
        CHECK(4, hl(xl[i]) == hlloop(xl[i]));
#ifndef _QEL12
    {
        volatile double r = 0.5;
        CHECK(5, hd(0.0) == 1.0 && hd(r) == hdloop(r));
        r = -1.5;
        CHECK(6, hd(r) == hdloop(r));
    }
#endif
    e2e_finish();
    return 0;
}
