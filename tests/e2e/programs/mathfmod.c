/* e2e: runs=always families=qel14,qel14e fmod exact at every size of
   quotient (one of 2^23 and more no longer gives 0), with the sign of x;
   exp of arguments far from zero in the 24-bit form within 2 units of
   its last place (the reduction by ln 2 exact there too) */
#include <math.h>
#include "e2e.h"

union bits {
    double d;
    unsigned short long u;
};

static const double ex[] = {-67.0, 50.0, 80.0, -80.5, 60.25};
static const unsigned short long want[] = {0x0F21F4UL, 0x638C88UL, 0x792ABCUL, 0x0568D1UL, 0x6AF297UL};
volatile double x, y;
volatile union bits r;

int main(void)
{
    unsigned char k;
    unsigned short long d;

    x = 33554432.0;
    y = 7.0;
    CHECK(1, fmod(x, y) == 2.0);
    x = 1099511627776.0;
    y = 3.0;
    CHECK(2, fmod(x, y) == 1.0 && fmod(-x, y) == -1.0 && fmod(x, -y) == 1.0);
    x = 16777216.0;
    CHECK(3, fmod(x, 10.0) == 6.0);
    x = -5.5;
    CHECK(4, fmod(x, 2.0) == -1.5 && fmod(-x, -2.0) == 1.5 && fmod(x, 0.0) == 0.0);
    x = 0.75;
    CHECK(5, fmod(x, 1e6) == 0.75 && fmod(x, 0.25) == 0.0);
    x = 3e38;
    CHECK(6, fmod(x, 1.5) >= 0.0 && fmod(x, 1.5) < 1.5);
    CHECK(7, sizeof(double) == 3);
    for (k = 0; k < sizeof ex / sizeof ex[0]; ++k) {
        x = ex[k];
        r.d = exp(x);
        d = r.u > want[k] ? r.u - want[k] : want[k] - r.u;
        CHECK(10 + k, d <= 2);
    }
    e2e_finish();
    return 0;
}
