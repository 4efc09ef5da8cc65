/* The first element of a table in program memory (and a constant scalar
   there), read by its name at a constant index: in compound assignments,
   sums, plain reads and compares, for two-, three- and four-byte values.
   The Qel12 chips have room for a part of the checks only.
   e2e: runs=always */
#include "e2e.h"

const long lt[3] = {0x12345678, 2, 3};
const unsigned long ut[2] = {0xCAFEF00D, 1};
const short long st[3] = {0x123456, -2, 3};
const int it[3] = {0x1234, -5, 7};
const long ls = -100000;
volatile long g;
volatile unsigned long u;
volatile short long s;
volatile int w;
unsigned char i = 1;

static void longs(void)
{
    g = 5;
    g ^= lt[0];
    CHECK(1, g == 0x1234567D);
    g += lt[0];
    CHECK(2, g == 0x2468ACF5);
#ifndef _QEL12
    g -= lt[0];
    CHECK(3, g == 0x1234567D);
    g |= lt[0];
    CHECK(4, g == 0x1234567D);
    g &= lt[0];
    CHECK(5, g == 0x12345678);
#endif
    g = 1;
    g = g ^ lt[0];
    CHECK(6, g == 0x12345679);
#ifndef _QEL12
    g = lt[0] + lt[1];
    CHECK(7, g == 0x1234567A);
#endif
    g = lt[0];
    CHECK(8, g == 0x12345678);
    CHECK(9, g == lt[0] && !(lt[0] < g) && lt[0] != lt[i]);
    g = ls;
    g ^= ls;
    CHECK(10, g == 0);
#ifndef _QEL12
    g = ls * 2;
    CHECK(11, g == -200000);
#endif
}

static void unsigneds(void)
{
    u = ut[0];
    u += ut[0];
    CHECK(12, u == 0x95FDE01AUL);
    CHECK(13, ut[0] > u);
}

static void triples(void)
{
    s = 1;
    s ^= st[0];
    CHECK(14, s == 0x123457);
#ifndef _QEL12
    s += st[0];
    CHECK(15, s == 0x2468AD);
#endif
    s = st[0] + st[1];
    CHECK(16, s == 0x123454);
    CHECK(17, s < st[0] && st[0] == 0x123456);
}

static void words(void)
{
    w = 3;
    w ^= it[0];
    CHECK(18, w == 0x1237);
#ifndef _QEL12
    w += it[0];
    CHECK(19, w == 0x246B);
#endif
    CHECK(20, it[0] == 0x1234 && w > it[0]);
}

int main(void)
{
    longs();
    unsigneds();
    triples();
    words();
    e2e_finish();
    return 0;
}
