/* e2e: runs=always
   an element of 2 to 4 bytes changed in place by an operator that no rule
   applies there, indexed by a variable stepped in the index (la[j++] |= v):
   the step goes behind the statement, and the element is read, changed
   and stored back */
#include "e2e.h"

long la[2];
short long ta[2];
int wa[2];

int main(void)
{
    unsigned char j = 0;

    la[0] = 0x11;
    la[1] = -1;
    la[j++] |= 0x80000000UL;
    la[j--] &= 0x07FF00FFL;
    CHECK(1, j == 0 && la[0] == (long)0x80000011UL && la[1] == 0x07FF00FFL);
    la[j++] ^= 0x01010101L;
    la[j++] <<= 4;
    CHECK(2, j == 2 && la[0] == (long)0x81010110UL && la[1] == 0x7FF00FF0L);
    ta[0] = 0x123456L;
    ta[1] = -2;
    j = 0;
    ta[j++] |= 0x400000L;
    ta[j++] ^= 0x0F0F0FL;
    CHECK(3, j == 2 && ta[0] == 0x523456L && ta[1] == -0x0F0F0FL);
    wa[0] = 3;
    wa[1] = -3;
    wa[--j] <<= 2;
    wa[--j] <<= 14;
    CHECK(4, j == 0 && wa[1] == -12 && wa[0] == (int)0xC000);
    wa[j++] <<= 1;
    wa[j++] >>= 1;
    CHECK(5, j == 2 && wa[0] == (int)0x8000 && wa[1] == -6);
    e2e_finish();
    return 0;
}
