/* e2e: runs=always float conversions and negative zero sized for a Qel12
   chip (two floats and a long): long and unsigned long to float at their
   edges, float to long truncated toward zero, unsigned long above
   LONG_MAX, negative zero equal to zero and not below it */
#include "e2e.h"

volatile float f, z;
volatile long l;

int main(void)
{
    l = -2147483647L - 1;
    f = l;
    CHECK(1, f == -2147483648.0f);
    l = 2147483647L;
    f = l;
    CHECK(2, f == 2147483648.0f);
    f = (unsigned long)l + 2UL;
    CHECK(3, f == 2147483648.0f);
    f = -1.75f;
    l = (long)f;
    CHECK(4, l == -1L);
    f = -65536.0f;
    l = (long)f;
    CHECK(5, l == -65536L);
    f = 3000000000.0f;
    CHECK(6, (unsigned long)f >= 2999975936UL && (unsigned long)f <= 3000041472UL);
    z = 0.0f;
    f = -z;
    CHECK(7, f == z && !(f < z) && !(z < f) && f <= z);
    e2e_finish();
    return 0;
}
