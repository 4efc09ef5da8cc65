/* e2e: runs=always
   Two-byte stores and compound assignments through pointers that may reach
   data memory or program memory: RAM targets are written whole, a
   program-memory target keeps its table, and the bytes next to the object
   are left alone. Qel12 and Qel14 stopped with 712 on these; Qel14E wrote
   program memory. mixedlong.c does the same for four bytes. */
#include "e2e.h"

bank1 unsigned char before = 0x11;
bank1 int iram[3] = {1, 2, 3};
bank1 unsigned char after = 0x33;
bank2 int i1[2] = {7, 8};
const int ctab[3] = {100, 200, 300};
volatile unsigned char sel = 1;
unsigned char idx;

static int *ipick(unsigned char s) { return s ? iram : (int *)ctab; }

/* RAM targets: written whole, the bytes around them left alone. */
static void ram(void)
{
    int *p = sel ? iram : (int *)ctab;
    *p = 0x4321;
    p[1] |= 0x100;
    p[2] += 0x1234;
    CHECK(1, iram[0] == 0x4321 && iram[1] == 0x102 && iram[2] == 3 + 0x1234);
    CHECK(2, before == 0x11 && after == 0x33);

    /* RAM of another bank. */
    p = sel ? i1 : (int *)ctab;
    p[1] = 0x7788;
    p[0] -= 0x300;
    CHECK(3, i1[0] == 7 - 0x300 && i1[1] == 0x7788 && ctab[0] == 100);

    /* An index worked out at run time. */
    idx = sel;
    p[idx] ^= 0x1111;
    CHECK(8, i1[1] == (0x7788 ^ 0x1111) && i1[0] == 7 - 0x300);
}

/* A program-memory target: nothing changes, anywhere. */
static void rom(void)
{
    int *p = ipick(0);
    *p = 0x4321;
    p[1] |= 0x100;
    p[2] = p[0] + 1;
    idx = 2;
    p[idx] = 0x5555;
    CHECK(9, p[2] == 300);
    CHECK(4, p[0] == 100 && p[1] == 200 && p[2] == 300 && ctab[2] == 300);
    CHECK(5, iram[0] == 0x4321 && iram[1] == 0x102 && i1[1] == (0x7788 ^ 0x1111));
    CHECK(6, before == 0x11 && after == 0x33);
}

/* A value read through the written pointer itself. */
static void readBack(void)
{
    int *p = ipick(1);
    *p = *p + 1;
    p[1] = p[0] ^ 0x0F0F;
    CHECK(7, iram[0] == 0x4322 && iram[1] == (0x4322 ^ 0x0F0F));
}

int main(void)
{
    ram();
    rom();
    readBack();
    e2e_finish();
    return 0;
}
