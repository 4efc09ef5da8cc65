/* e2e: runs=always
   Stores of two and four bytes and compound assignments through pointers
   that may reach data memory or program memory, at an address that reads a
   volatile or has side effects: the address is worked out once (the index
   stepped once, the function called once), RAM targets are written whole,
   program-memory targets keep their tables. Qel12 and Qel14 stopped with
   712 on these. */
#include "e2e.h"

bank1 unsigned char before = 0x11;
bank1 long arr[4] = {1, 2, 3, 4};
bank1 unsigned char after = 0x33;
int iram[3] = {10, 20, 30};
const long ctab[4] = {100, 200, 300, 400};
const int citab[3] = {7, 8, 9};
volatile unsigned char vi = 1;
unsigned char i;
unsigned char calls;

static unsigned char next(void) { return calls++; }

static void longs(long *lp)
{
    calls = 0;
    lp[vi] = 0x11223344;
    i = 2;
    *(lp + i++) = -9;
    lp[i++] |= 0x10000;
    lp[next()] = 0x7F00FF00;
}

static void ints(int *ip)
{
    calls = 0;
    ip[vi] ^= 0x0F0F;
    i = 0;
    ip[i++] = 0x5678;
    ip[next() + 2] += 1;
}

static const long larr[4] = {0x7F00FF00, 0x11223344, -9, 0x10004};
static const long lrom[4] = {100, 200, 300, 400};
static const int iarr[3] = {0x5678, 20 ^ 0x0F0F, 31};
static const int irom[3] = {7, 8, 9};

/* The objects as they should be, RAM and program memory alike. */
static unsigned char kept(void)
{
    unsigned char k;
    for (k = 0; k < 4; ++k)
        if (arr[k] != larr[k] || ctab[k] != lrom[k]) return 0;
    for (k = 0; k < 3; ++k)
        if (iram[k] != iarr[k] || citab[k] != irom[k]) return 0;
    return before == 0x11 && after == 0x33;
}

int main(void)
{
    longs(arr);
    CHECK(1, i == 4 && calls == 1);
    ints(iram);
    CHECK(2, i == 1 && calls == 1);
    CHECK(3, kept());

    /* Program-memory targets: nothing is written, the side effects happen. */
    i = 0;
    longs((long *)ctab);
    CHECK(4, i == 4 && calls == 1);
    i = 0;
    ints((int *)citab);
    CHECK(5, i == 1 && calls == 1);
    CHECK(6, kept());
    e2e_finish();
    return 0;
}
