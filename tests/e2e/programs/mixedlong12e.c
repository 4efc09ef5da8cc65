/* e2e: families=qel12 chip=QL12E25 runs=always
   Four-byte stores through pointers that may reach data memory or program
   memory at an offset from the pointer, on a Qel12 chip with four shared
   temporary bytes (mixedoff12e.c does two bytes): these once found no
   rule, 712. */
#include "e2e.h"

long lram[2] = {5, 6};
const long ltab[2] = {70000L, 80000L};
volatile unsigned char sel = 1;
unsigned char idx;

static long *lpick(unsigned char s) { return s ? lram : (long *)ltab; }

static void ram(void)
{
    long *q = lpick(sel);
    q[1] = 0x12345678L;
}

static void ramAdd(void)
{
    long *q = lpick(sel);
    q[1] += 0x10001L;
}

static void ramAtIndex(void)
{
    long *q = lpick(sel);
    q[idx] = 0x72355679L;
    CHECK(2, lram[1] == 0x72355679L && lram[0] == 5);
}

static void rom(void)
{
    long *q = lpick(0);
    q[1] += 5;
    q[idx] = 1;
    CHECK(3, q[1] == 80000L && lram[0] == 5 && lram[1] == 0x72355679L && idx == 1);
}

int main(void)
{
    idx = sel;
    ram();
    ramAdd();
    CHECK(1, lram[0] == 5 && lram[1] == 0x12355679L);
    ramAtIndex();
    rom();
    e2e_finish();
    return 0;
}
