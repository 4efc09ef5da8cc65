/* e2e: families=qel12 chip=QL12E25 runs=always
   Two-byte stores through pointers that may reach data memory or
   program memory, at a constant or run-time offset from the pointer, on a
   Qel12 chip with four shared temporary bytes: the address goes into a
   temporary first (these once found no rule, 712). A program-memory target
   is left alone, and so are the bytes beside a RAM target. */
#include "e2e.h"

int iram[2] = {1, 2};
unsigned char after = 0x33;
const int ctab[3] = {100, 200, 300};
volatile unsigned char sel = 1;
unsigned char idx;

static int *ipick(unsigned char s) { return s ? iram : (int *)ctab; }

static void ints(void)
{
    int *p = ipick(sel);
    p[1] = 0x7788;
    p[idx] += 0x1234;
    CHECK(1, iram[0] == 1 + 0x1234 && iram[1] == 0x7788 && after == 0x33);
    p[idx + 1] ^= 0x1111;
    CHECK(2, iram[1] == (0x7788 ^ 0x1111) && iram[0] == 1 + 0x1234);
    p = ipick(0);
    p[2] = 0x4321;
    p[idx + 1] += 7;
    CHECK(3, ctab[1] == 200 && p[2] == 300 && p[1] == 200 && iram[1] == (0x7788 ^ 0x1111));
}

int main(void)
{
    idx = sel - 1;
    ints();
    e2e_finish();
    return 0;
}
