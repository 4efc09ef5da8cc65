/* e2e: the C library's division and remainder routines: every sign
   combination, by 1 and -1, at the edges of each size
   e2e: runs=always families=qel14,qel14e (its 94 bytes of variables alone
   exceed the 64 bytes of RAM of the largest Qel12 chip) */
#include "e2e.h"

volatile signed char c7 = 7, cm7 = -7, c2 = 2, cm2 = -2, c1 = 1, cm1 = -1, cmin = -128;
volatile unsigned char u200 = 200, u7 = 7;
volatile int i7 = 7, im7 = -7, i2 = 2, im2 = -2, i1 = 1, im1 = -1, imin = -32767 - 1, imax = 32767;
volatile unsigned int w60000 = 60000u, w7 = 7u;
volatile long l7 = 7L, lm7 = -7L, l2 = 2L, lm2 = -2L, l1 = 1L, lm1 = -1L, lbig = -2000000001L;
volatile unsigned long ubig = 4000000001UL, u3 = 3UL;
volatile short long t7 = 7, tm7 = -7, t2 = 2, tm2 = -2, t1 = 1, tm1 = -1, tmin = -8388607 - 1;
volatile unsigned short long ut = 16000001, ut5 = 5;

int main(void)
{
    /* bytes: quotient rounded toward zero, remainder with the dividend's sign */
    CHECK(1, c7 / c2 == 3 && c7 % c2 == 1);
    CHECK(2, cm7 / c2 == -3 && cm7 % c2 == -1);
    CHECK(3, c7 / cm2 == -3 && c7 % cm2 == 1);
    CHECK(4, cm7 / cm2 == 3 && cm7 % cm2 == -1);
    CHECK(5, c7 / c1 == 7 && c7 / cm1 == -7 && cm7 % cm1 == 0);
    CHECK(6, (signed char)(cmin / cm1) == -128 && cmin / c1 == -128);
    CHECK(7, u200 / u7 == 28 && u200 % u7 == 4);
    /* words */
    CHECK(10, i7 / i2 == 3 && i7 % i2 == 1);
    CHECK(11, im7 / i2 == -3 && im7 % i2 == -1);
    CHECK(12, i7 / im2 == -3 && i7 % im2 == 1);
    CHECK(13, im7 / im2 == 3 && im7 % im2 == -1);
    CHECK(14, imax / i1 == 32767 && imax / im1 == -32767 && imin / i1 == imin);
    CHECK(15, imin / i2 == -16384 && imin % i7 == -1);
    CHECK(16, w60000 / w7 == 8571u && w60000 % w7 == 3u);
    /* longs */
    CHECK(20, l7 / l2 == 3L && l7 % l2 == 1L);
    CHECK(21, lm7 / l2 == -3L && lm7 % l2 == -1L);
    CHECK(22, l7 / lm2 == -3L && l7 % lm2 == 1L);
    CHECK(23, lm7 / lm2 == 3L && lm7 % lm2 == -1L);
    CHECK(24, lbig / l1 == lbig && lbig / lm1 == 2000000001L && lbig % lm1 == 0L);
    CHECK(25, lbig / l7 == -285714285L && lbig % l7 == -6L);
    CHECK(26, ubig / u3 == 1333333333UL && ubig % u3 == 2UL);
    /* 24-bit values */
    CHECK(30, t7 / t2 == 3 && t7 % t2 == 1);
    CHECK(31, tm7 / t2 == -3 && tm7 % t2 == -1);
    CHECK(32, t7 / tm2 == -3 && t7 % tm2 == 1);
    CHECK(33, tm7 / tm2 == 3 && tm7 % tm2 == -1);
    CHECK(34, tmin / t1 == tmin && t7 / tm1 == -7 && tm7 / tm1 == 7 && tm7 % tm1 == 0);
    CHECK(35, ut / ut5 == 3200000 && ut % ut5 == 1);
    e2e_finish();
    return 0;
}
