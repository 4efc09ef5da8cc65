/* e2e: runs=always
   Differences of one-byte pointers into the upper banks with their arrays'
   addresses (written in the pointer's own size, not the full address), of
   a pointer that reaches two banks, and of a program-memory pointer; a
   loop bounded by such a difference stops at its array's fifth byte. */
#include "e2e.h"
#pragma addrqual require
bank2 unsigned char b2[8];
bank3 unsigned char b3[8];
unsigned char b0[4];
static const unsigned char ctab[20] = {1};
volatile unsigned char vi = 3;
int main(void)
{
    unsigned char i = vi;
    unsigned char *p3 = b3 + i;
    unsigned char *pm = i & 1 ? b2 : b0;
    const unsigned char *pc = ctab + 2 * i;
    CHECK(1, p3 - b3 == 3 && b3 - p3 == -3);
    pm += i;
    CHECK(2, pm - b2 == 3 && &b2[7] - pm == 4);
    CHECK(3, pc - ctab == 6 && ctab - pc == -6);
    p3 = &b3[0];
    while (p3 - b3 < 5)
        *p3++ = 9;
    CHECK(4, b3[4] == 9 && b3[5] == 0);
    e2e_finish();
    return 0;
}
