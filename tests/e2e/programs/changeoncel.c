/* e2e: runs=always
   Longs changed in place through an address that calls a function
   (changeonce.c has bytes and ints): the call is made once, for the
   operators a run-time routine does as for those done in place and those
   no rule did through such an address (lp[f()] |= v). */
#include "e2e.h"

unsigned char calls;
unsigned char two = 2;
static unsigned char next(void) { return ++calls; }

bank2 long l[2] = {7, 0};
long *lp = l;

static void lset(long v) { l[1] = v; calls = 0; }
static void lcheck(unsigned char n, long e) { CHECK(n, calls == 1 && l[1] == e && l[0] == 7); }

/* A change with the call in an index, and in pointer arithmetic. */
#define INDEX(n, T, p, start, change, e) T##set(start); p[next() & 1] change; T##check(n, e)
#define ARITH(n, T, p, start, change, e) T##set(start); (*(p + (next() & 1))) change; T##check(n, e)

/* Through a run-time routine. */
static void longRoutines(void)
{
    long v;
    INDEX(1, l, lp, 100000, *= 3, 300000);
    ARITH(2, l, lp, -100000, /= 7, -14285);
    ARITH(6, l, lp, 0x12345, <<= two, 0x48D14);
    lset(100000);
    v = (*(lp + (next() & 1)) /= 3);
    lcheck(13, 33333);
    CHECK(14, v == 33333);
}

static void longs(void)
{
    long v;
    ARITH(4, l, lp, 100000, += 70000, 170000);
    INDEX(5, l, lp, 100000, -= 170000, -70000);
    INDEX(7, l, lp, 0x10000, |= 0x8001, 0x18001);
    ARITH(8, l, lp, 0x10000, ^= 0x8001, 0x18001);
    ARITH(9, l, lp, 0xFFFF, ++, 0x10000);
    INDEX(10, l, lp, 0x10000, --, 0xFFFF);
    lset(0xFFFF);
    v = ++lp[next() & 1];
    lcheck(11, 0x10000);
    CHECK(12, v == 0x10000);
}

int main(void)
{
    longRoutines();
    longs();
    e2e_finish();
    return 0;
}
