/* e2e: runs=always statements that no code rule covers as they stand, found
   by the random-program tester (tests/e2e/randprog): a part of the value is
   worked out into a temporary first, or what the simplification left is
   expanded again (the build stopped with 712). The wider cases need more
   data memory than a Qel12 chip has. */
#include "e2e.h"

unsigned char a0[5] = {10, 20, 30, 40, 50};
unsigned char *p0 = &a0[1];
struct S {
    unsigned char f0;
#ifndef _QEL12
    long f1;
    unsigned short long f2;
#endif
} s0a[2] = {{1}, {4}};
struct S *ps = &s0a[1];
volatile unsigned char g = 7, h = 2;
volatile unsigned char r8;
volatile unsigned char vi = 1;
unsigned long lw[2] = {0x11223344UL, 0x01020304UL};
unsigned long lm = 0x80000001UL;
unsigned char sh = 3;
#ifndef _QEL12
long a1[3] = {100000L, -7, 3};
long *pl = &a1[1];
int ai[4] = {300, -2, 5, 7};
unsigned short long a2[2] = {7, 9};
volatile long rl;
volatile int ri;

static unsigned char twice(unsigned char x) { return (unsigned char)(x + x); }
#endif

int main(void)
{
    unsigned char k = 0, l0 = 39;

    /* An element indexed through a run-time routine (a byte "%") and a
       value read through a pointer, the operands of one operator. */
    r8 = a0[g % 5u] ^ p0[3];                 /* a0[2] ^ a0[4] */
    CHECK(1, r8 == (30 ^ 50));
    r8 = (unsigned char)(a0[g % 5u] - ps->f0);
    CHECK(2, r8 == 26);
    if (a0[g % 3u] != *p0)                   /* a0[1], a0[1] */
        CHECK(3, 0);
    if (a0[h % 3u] == *p0)                   /* a0[2], a0[1] */
        CHECK(4, 0);

    /* A store that the known value of k turns into a bare read of an
       element indexed through a run-time routine. */
    a0[(2u | ps->f0) % 5u] -= (unsigned char)(k % 77u);
    CHECK(5, a0[1] == 20);

    /* A long changed in place through an index read from a volatile (the
       index went into a temporary, but the address still counted as one
       that reads a volatile) and shifts of a long through an index worked
       out by a run-time routine. */
    lw[vi] |= lm;
    CHECK(14, lw[1] == 0x81020305UL && lw[0] == 0x11223344UL);
    lw[vi % 2u] <<= 2;                       /* lw[1] */
    CHECK(15, lw[1] == 0x04080C14UL);
    lw[(vi + g) % 2u] >>= sh;                /* lw[0] */
    CHECK(16, lw[0] == 0x02244668UL);
    lw[vi] ^= lw[(vi + g) % 2u];
    CHECK(17, lw[1] == (0x04080C14UL ^ 0x02244668UL));

#ifndef _QEL12
    s0a[1].f1 = 5;
    s0a[1].f2 = 6;
    /* ... in the index of a long stored through a pointer */
    pl[((unsigned char)a1[g % 3u] + (unsigned char)pl[1]) % 2u] = -5;   /* (249 + 3) % 2: pl[0] */
    CHECK(6, a1[1] == -5 && a1[0] == 100000L && a1[2] == 3);
    /* ... in an int divisor: (20 ^ 44) % 4u is 0, 300 / 45 */
    ri = ai[0] / ((ai[(a0[g % 3u] ^ (unsigned char)ai[h & 1]) % 4u] & 127) + 1);
    CHECK(7, ri == 6);
    /* ... in the argument of a call whose result is widened into an
       element */
    a2[1] = (unsigned short long)twice((unsigned char)(a0[g % 3u] - p0[1]));
    CHECK(8, a2[1] == 236);
    rl = a1[(unsigned char)(a0[g % 5u] + p0[h & 1]) % 3u];   /* (30 + 20) % 3 */
    CHECK(9, rl == 3);

    /* Stores through a pointer that the known values turn into bare
       reads. */
    ps->f1 |= (long)!((long)l0);
    CHECK(10, s0a[1].f1 == 5);
    ps->f2 |= (unsigned short long)(1ul ^ (k + 1));
    CHECK(11, s0a[1].f2 == 6);

    /* A condition whose second part folds away after a division through a
       run-time routine. */
    r8 = (unsigned char)(((unsigned)(k & a0[0]) <= (unsigned)a0[1] / 48665u) &&
                         ((unsigned short long)(85u | 1u) == ((unsigned short long)a1[0] >> 21)));
    CHECK(12, r8 == 0);
#endif
    CHECK(13, l0 == 39);

    e2e_finish();
    return 0;
}
