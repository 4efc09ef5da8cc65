/* e2e: runs=always Division and remainder of 3 and 4 bytes whose divisor is
   a longer expression that the shift or exclusive or of a run-time routine
   works out in steps in the routine's parameter area ("p = a & b; p <<= 8"),
   a sign-extended byte in both operands of the "&" and a division inside
   the divisor; each checked against values worked out by hand (the Qel12
   chips' code memory holds the remainders only) */
#include "e2e.h"

static unsigned long fm(unsigned long p0, signed char p1, long p2)
{
    return p0 % (((p0 - p1) & (p2 - p1)) << 8);
}

#ifndef _QEL12
static unsigned long fd(unsigned long p0, signed char p1, long p2)
{
    return p0 / (((p0 - p1) & (p2 - p1)) << 8);
}
#endif

static long gm(signed char p0, long p1, long x)
{
    return x % (199u ^ (((p0 / p1) + (p0 & p0)) - ((p0 != p0) + (p0 == p1))));
}

#ifndef _QEL12
static long gd(signed char p0, long p1, long x)
{
    return x / (199u ^ (((p0 / p1) + (p0 & p0)) - ((p0 != p0) + (p0 == p1))));
}
#endif

static unsigned short long hm(unsigned short long a, signed char s, short long b)
{
    return a % (((a - s) & (b - s)) << 4);
}

#ifndef _QEL12
static unsigned short long hd(unsigned short long a, signed char s, short long b)
{
    return a / (((a - s) & (b - s)) << 4);
}
#endif

/* The arguments are constants: the functions are not specialised for them,
   and the Qel12 chips have no data memory to spare for tables of cases.
   The divisors of fm and fd: 1024, 4294963712, 5050368, 93696; of gm and
   gd: 192, -68, 184, -171; of hm and hd: 64, 16776992, 213248. */
int main(void)
{
    CHECK(1, fm(100000UL, 3, 7L) == 672UL);
    CHECK(2, fm(4294967280UL, -2, -3L) == 3568UL);
    CHECK(3, fm(123456789UL, -5, 32527L) == 2247957UL);
    CHECK(4, fm(70000UL, 1, 511L) == 70000UL);
#ifndef _QEL12
    CHECK(5, fd(100000UL, 3, 7L) == 97UL);
    CHECK(6, fd(4294967280UL, -2, -3L) == 1UL);
    CHECK(7, fd(123456789UL, -5, 32527L) == 24UL);
    CHECK(8, fd(70000UL, 1, 511L) == 0UL);
#endif
    CHECK(11, gm(5, 2L, 1000L) == 40L);
    CHECK(12, gm(-100, 3L, -200000L) == -12L);
    CHECK(13, gm(127, 127L, 99999L) == 87L);
    CHECK(14, gm(-128, -7L, 305419896L) == 45L);
#ifndef _QEL12
    CHECK(15, gd(5, 2L, 1000L) == 5L);
    CHECK(16, gd(-100, 3L, -200000L) == 2941L);
    CHECK(17, gd(127, 127L, 99999L) == 543L);
    CHECK(18, gd(-128, -7L, 305419896L) == -1786081L);
#endif
    CHECK(21, hm(1000000, 3, 7) == 0);
    CHECK(22, hm(16777200, -2, -3) == 208);
    CHECK(23, hm(1193046, -5, 32527) == 126806);
#ifndef _QEL12
    CHECK(24, hd(1000000, 3, 7) == 15625);
    CHECK(25, hd(16777200, -2, -3) == 1);
    CHECK(26, hd(1193046, -5, 32527) == 5);
#endif
    e2e_finish();
    return 0;
}
