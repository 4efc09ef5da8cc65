/* Shared by cread12a.c and cread12e.c: three- and four-byte values read
   from program memory through two-byte pointers (more constant data than
   one-byte pointers reach) on the Qel12 chips with four btemp bytes, which
   hold no such value beside the string table's two: the value is read into
   a temporary in data memory for its comparison, through a pointer kept in
   an object or worked out in btemp (an index times 3), and through one that
   may reach data memory. The checks stand in small functions so that their
   temporaries share the chip's few bytes. */
#include "e2e.h"

const long ltab[4] = {100000L, -5L, 0x12345678L, -2000000000L};
const short long ttab[3] = {-70000, 12345, 0x7FFFFF};
#ifdef _QL12E25
/* More constant data than the larger string-table window reaches. */
const unsigned char pad[240] = {1};
volatile unsigned char pick;
#endif
volatile unsigned char idx = 2;
const long *lp;
const short long *tp;
long lram = -77;

static void longs(void)
{
    lp = &ltab[idx];
    CHECK(1, *lp == 0x12345678L);
}

static void longs2(void)
{
    CHECK(2, lp[1] == -2000000000L);
}

static void triples(void)
{
    tp = &ttab[idx - 2];
    CHECK(3, *tp < -1);
}

static void triples2(void)
{
    CHECK(4, tp[idx] == 0x7FFFFF);
}

/* A pointer that may reach data memory too. */
static void mixed(void)
{
    lp = idx == 2 ? &lram : &ltab[0];
    CHECK(5, *lp == -77);
#ifdef _QL12E25
    CHECK(6, pad[pick] == 1);
#endif
}

#define RUN_ALL()        \
    do {                 \
        longs();         \
        longs2();        \
        triples();       \
        triples2();      \
        mixed();         \
    } while (0)
