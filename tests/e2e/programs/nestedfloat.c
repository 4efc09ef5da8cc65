/* e2e: runs=always families=qel14,qel14e
   The floating forms of nestedcalls.c: a float routine's operand that holds
   another float operation (or an integer one), on either side and on both,
   as a call's argument and in a compound assignment (the float routines
   are more than the Qel12 chip's program memory holds). */
#include "e2e.h"

float fa = 10.0, fb = 2.0, fx;
int p = 40, u = 1000;

static float half(float a) { return a * 0.5; }

int main(void)
{
    CHECK(1, (fa - fb / 4) / 8 == 1.1875);
    CHECK(2, (fa * 3 - fb * 5) * 7 == 140.0);
    CHECK(3, fa / (fa * 2 - fb * 5) == 1.0);
    CHECK(4, (fa - fb / 4) * (fa / 4 - fb) == 4.75);
    CHECK(5, (float)(u - p / 4) * fb == 1980.0);
    CHECK(6, half((fa - fb / 4) * 2) == 9.5);
    fx = 38.25;
    fx /= (fa - fb / 4 - 0.5);
    CHECK(7, fx == 4.25);
    e2e_finish();
    return 0;
}
