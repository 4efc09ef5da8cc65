/* e2e: runs=always families=qel14,qel14e a comparison's value, a "!", a
   value of "&&" or "||" or a conditional value inside the argument of a call
   that sits beside other calls of the same statement (the program's
   functions, run-time routines). The callees of one caller share their
   parameter areas: the value, worked out by branches, was stored into its
   callee's area ahead of the whole statement and overwritten by the call
   made first. argcmpcalls12.c has the cases that fit Qel12's memory. */
#include "e2e.h"

volatile int vn = -1;
int n, a, b;
unsigned X, u, c, s;
unsigned char k;
long L, Y, LX;
unsigned r;
long lr;

/* Leaves whose parameter areas overlap: no call of one is nested in an
   argument of another. */
static unsigned h(unsigned v) { return v * 2u; }
static unsigned g(unsigned v) { return v + 10u; }
static unsigned char hb(unsigned char v) { return v + 1; }
static long hl(long v) { return v - 1; }
static unsigned h2(unsigned v, unsigned w) { return v * 3u + w; }
static unsigned hn(unsigned v) { return v * 2u; }
static unsigned gn(unsigned v) { return v + 10u; }
static unsigned (*const pick[2])(unsigned) = {h, g};

static void setup(void)
{
    n = vn;             /* -1 */
    a = vn + 1;         /* 0 */
    b = vn + 6;         /* 5 */
    X = vn + 11;        /* 10 */
    u = vn + 2;         /* 1 */
    c = u;              /* 1 */
    s = vn + 4;         /* 3 */
    k = vn + 5;         /* 4 */
    L = 0x40000L;
    Y = u;
    LX = L + 15;
}

/* Beside a call of another function of the program. */
static void besideCalls1(void)
{
    r = h((n < 2) + X) * g(u);
    CHECK(1, r == 242u);
    r = g(u) * h((n < 2) + X);
    CHECK(2, r == 242u);
    r = h(!(n < 2) + X) * g(u);
    CHECK(3, r == 220u);
}

static void besideCalls2(void)
{
    r = h(!(n > 2)) * g(u);
    CHECK(4, r == 22u);
    r = h(X - (n < 2)) * g(u);
    CHECK(5, r == 198u);
    r = h((X & 7) | (n < 2)) * g(u);
    CHECK(6, r == 66u);
}

static void besideCalls3(void)
{
    r = h(X ^ !a) * g(u);
    CHECK(7, r == 242u);
    r = h((n < 2) + X) / g(u);
    CHECK(8, r == 2u);
    /* several comparisons in one argument list, three calls */
    r = h2((n < 2) + X, (u > 0) + X) + g(u);
    CHECK(9, r == 55u);
}

static void besideCalls4(void)
{
    r = h2(u, (n < 2) + X) * g(u);
    CHECK(10, r == 154u);
    r = h((n < 2) + X) + g((a < b) + u) + h(u);
    CHECK(11, r == 36u);
    /* other sizes: a byte, a long */
    r = hb((unsigned char)((n < 2) + k)) + g(u);
    CHECK(12, r == 17u);
}

static void besideCalls5(void)
{
    lr = hl((n < 2) + L) + g(u);
    CHECK(13, lr == 0x4000BL);
    /* the other call nested in the argument, and through a pointer */
    r = hn(gn(u) + (n < 2)) + g(u);
    CHECK(14, r == 35u);
    r = pick[0]((n < 2) + X) * pick[1](u);
    CHECK(15, r == 242u);
}


/* "&&", "||" and conditional values. */
static void logicalValues1(void)
{
    r = h((a && b) + X) * g(u);
    CHECK(20, r == 220u);
    r = h((a || b) + X) * g(u);
    CHECK(21, r == 242u);
    r = h(X + (a || b)) * g(u);
    CHECK(22, r == 242u);
}

static void logicalValues2(void)
{
    r = h((c ? 3u : 5u) + X) * g(u);
    CHECK(23, r == 286u);
    r = h(X + (c ? 3u : 5u)) * g(u);
    CHECK(24, r == 286u);
    r = h(c ? X : u) + X % (u + 2);
    CHECK(25, r == 21u);
}

static void logicalValues3(void)
{
    r = h((n < 2 && b) + X) * g(u);
    CHECK(26, r == 242u);
}


/* Beside run-time routines only. */
static void besideRoutines1(void)
{
    lr = ((n < 2) + LX) / Y * (u / u);
    CHECK(30, lr == 262160L);
    lr = ((n < 2) + L + X) / Y * (u / u);
    CHECK(31, lr == 0x4000BL);
    lr = (((n < 2) + L) << s) + (L >> s);
    CHECK(32, lr == 0x208008L);
}

static void besideRoutines2(void)
{
    lr = ((long)!(n > 2) + L) % (Y + 0x7FFFF) * (u / u);
    CHECK(33, lr == 0x40001L);
    r = h(!(n > 2)) + (X / u);
    CHECK(34, r == 12u);
    r = ((n < 2) + X) % (u + 4) * (X / u);
    CHECK(35, r == 10u);
}

static void besideRoutines3(void)
{
    lr = ((a || b) + L) / Y * (X / u);
    CHECK(36, lr == 0x28000AL);
}


/* Two shapes that were refused: the first element read through a pointer
   to an array, and a byte argument worked out by a run-time routine. */
int m[2][3] = {{5, 6, 7}, {8, 9, 10}};
int (*pr)[3];
unsigned v5a = 0x1234u, v0b = 0xFF0Fu;
unsigned long v0a = 0x12345678UL;
unsigned char got;

static void id0(unsigned char x) { got = x; }

static void refusedShapes(void)
{
    int vi;
    pr = m + 1;
    vi = **pr;
    CHECK(40, vi == 8);
    CHECK(41, (*pr)[2] == 10);
    id0((v5a & v0b) * (v0a >> 10));
    CHECK(42, got == (unsigned char)((0x1204UL * 0x48D15UL) & 0xFF));
}

int main(void)
{
    setup();
    besideCalls1();
    besideCalls2();
    besideCalls3();
    besideCalls4();
    besideCalls5();
    logicalValues1();
    logicalValues2();
    logicalValues3();
    besideRoutines1();
    besideRoutines2();
    besideRoutines3();
    refusedShapes();
    e2e_finish();
    return 0;
}
