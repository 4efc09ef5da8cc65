/* e2e: runs=always families=qel14,qel14e (the float routines outgrow a Qel12
   chip) conversions between float and long, unsigned long, int and
   unsigned int at the edges of each (rounding to the float, truncation
   toward zero back), negative zero in comparisons, products and sums, and
   comparisons of negative values */
#include "e2e.h"

volatile float f;
volatile long l;
volatile unsigned long ul;
volatile float nz, pz, one = 1.0f, mone = -1.0f;
volatile int i;
volatile unsigned int u;

static unsigned long bitsOf(float x)
{
    union { float f; unsigned long l; } v;
    v.l = 0;
    v.f = x;
    return v.l;
}

int main(void)
{
    /* long -> float, exact powers of two and edges */
    l = 2147483647L;          f = l; CHECK(1, f == 2147483648.0f);
    l = -2147483647L - 1;     f = l; CHECK(2, f == -2147483648.0f);
    ul = 4294967295UL;        f = ul; CHECK(3, f == 4294967296.0f);
    ul = 2147483648UL;        f = ul; CHECK(4, f == 2147483648.0f);
    ul = 0x80000001UL;        f = ul; CHECK(5, f == 2147483648.0f);
    l = -1L;                  f = l; CHECK(6, f == -1.0f);
    l = 65535L;               f = l; CHECK(7, f == 65535.0f);
    l = -65536L;              f = l; CHECK(8, f == -65536.0f);
    /* float -> long, truncation toward zero */
    f = 2147418112.0f;  l = (long)f; CHECK(10, l == 2147418112L);
    f = -2147483648.0f; l = (long)f; CHECK(11, l == -2147483647L - 1);
    f = -1.75f;         l = (long)f; CHECK(12, l == -1L);
    f = 1.75f;          l = (long)f; CHECK(13, l == 1L);
    f = -0.5f;          l = (long)f; CHECK(14, l == 0L);
    f = 0.999f;         l = (long)f; CHECK(15, l == 0L);
    f = -65536.5f;      l = (long)f; CHECK(16, l == -65536L);
    f = 16777216.0f;    l = (long)f; CHECK(17, l == 16777216L);
    /* float -> unsigned long above LONG_MAX */
    f = 4294967040.0f;  ul = (unsigned long)f; CHECK(20, sizeof(float) == 3 || ul == 4294967040UL);
    f = 3000000000.0f;  ul = (unsigned long)f; CHECK(21, ul >= 2999975936UL && ul <= 3000041472UL);
    f = 2147483648.0f;  ul = (unsigned long)f; CHECK(22, ul == 2147483648UL);
    f = 65535.0f;       ul = (unsigned long)f; CHECK(23, ul == 65535UL);
    f = 0.75f;          ul = (unsigned long)f; CHECK(24, ul == 0UL);
    /* float -> int/unsigned int at their edges */
    f = 32767.0f;  i = (int)f; CHECK(30, i == 32767);
    f = -32768.0f; i = (int)f; CHECK(31, i == -32767 - 1);
    f = -32767.5f; i = (int)f; CHECK(32, i == -32767);
    f = 65535.0f;  u = (unsigned int)f; CHECK(33, u == 65535u);
    f = 40001.0f;  u = (unsigned int)f; CHECK(34, u == 40001u);
    i = -32767 - 1; f = i; CHECK(35, f == -32768.0f);
    u = 65535u;    f = u; CHECK(36, f == 65535.0f);
    /* negative zero: equal to zero, its sign bit kept by negation and
       products, lost in a sum with +0 */
    pz = 0.0f;
    nz = -pz;
    CHECK(40, nz == pz && !(nz < pz) && !(nz > pz) && nz <= pz && nz >= pz);
    CHECK(41, (bitsOf(nz) >> (sizeof(float) * 8 - 1)) == 1 && bitsOf(pz) == 0);
    CHECK(42, nz == 0.0f && !(nz != 0.0f) && !nz == 1);
    CHECK(43, (long)nz == 0 && (int)nz == 0);
    CHECK(44, nz * one == 0.0f && nz + pz == 0.0f && (bitsOf(nz + pz) == 0));
    CHECK(45, (bitsOf(pz * mone) >> (sizeof(float) * 8 - 1)) == 1);
    CHECK(46, (bitsOf(nz * nz)) == 0);
    /* comparisons */
    CHECK(50, mone < one && one > mone && mone < nz && mone <= nz && !(one < nz));
    f = -2.5f;
    CHECK(51, f < mone && f <= -2.5f && f >= -2.5f && !(f > -2.5f) && f != -2.4999f);
    CHECK(52, -one == mone && -mone == one);
    e2e_finish();
    return 0;
}
