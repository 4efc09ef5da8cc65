/* e2e: runs=always
   single bits set, cleared and flipped by shifts of run-time counts in
   volatile objects of 1, 2, 3 and 4 bytes; bits counted; rotates */
#include "e2e.h"
volatile unsigned char port = 0x0F;
volatile unsigned int flags = 0xFFFF;
volatile unsigned long mask32 = 0;
volatile short long m24 = 0;
volatile unsigned char n;
int main(void)
{
    unsigned char i, cnt;
    for (i = 0; i < 8; i++) {
        n = i;
        port ^= 1 << n;
    }
    CHECK(1, port == 0xF0);
    for (i = 0; i < 16; i += 3) {
        n = i;
        flags &= ~(1u << n);
    }
    CHECK(2, flags == (0xFFFF & ~0x9249u));
    for (i = 0; i < 32; i += 5) {
        n = i;
        mask32 |= 1UL << n;
    }
    CHECK(3, mask32 == 0x42108421UL);
    for (i = 0; i < 24; i += 7) {
        n = i;
        m24 ^= (short long)1 << n;
    }
    CHECK(4, m24 == 0x204081L);
    cnt = 0;
    for (i = 0; i < 32; i++)
        if (mask32 & (1UL << i))
            cnt++;
    CHECK(5, cnt == 7);
    n = 15;
    CHECK(6, (flags >> n) == 0 && ((flags >> (n - 1)) & 1) == 1 && ((flags >> (n - 3)) & 1) == 0);
    port = 0x81;
    port = (port << 1) | (port >> 7);     /* rotate left */
    CHECK(7, port == 0x03);
    flags = 0x8001;
    flags = (flags >> 1) | (flags << 15);  /* rotate right */
    CHECK(8, flags == 0xC000);
    e2e_finish();
    return 0;
}
