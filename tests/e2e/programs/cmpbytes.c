/* e2e: cmpbytes: multi-byte comparisons against constants decided by a
   single byte: a value differing from the constant in each byte in turn,
   ordering tests at byte boundaries, masks that keep some bytes
   e2e: runs=always */
#include "e2e.h"

static volatile unsigned long vul;
static volatile long vl;
static volatile unsigned int vu;

static unsigned char eq_each(void)
{
    unsigned char m = 0, i;
    unsigned long k;
    for (i = 0; i < 4; i++) {
        k = 0x12345678UL ^ (0x80UL << (8 * i));
        vul = k;
        if (vul == 0x12345678UL) m |= (unsigned char)(1 << i);
        if (vul != 0x12345678UL) m |= (unsigned char)(16 << i);
    }
    vul = 0x12345678UL;
    if (vul == 0x12345678UL) m ^= 0x0F;
    return m;
}

static unsigned char ord(unsigned long u, long s)
{
    unsigned char m = 0;
    if (u > 0xFFFFUL) m |= 1;
    if (u >= 0x10000UL) m |= 2;
    if (u < 0x100UL) m |= 4;
    if ((u & 0xFF00UL) == 0x1200UL) m |= 8;
    if (s >= -0x10000L) m |= 16;
    if (s < -0xFFFFL) m |= 32;
    if (s > 0xFFFFFFL) m |= 64;
    if ((s & 0xFF000000L) == 0) m |= 128;
    return m;
}

int main(void)
{
    CHECK(1, eq_each() == 0xFF);
    CHECK(2, ord(0xFFFFUL, -0x10000L) == 16 + 32);
    CHECK(3, ord(0x10000UL, -0xFFFFL) == 1 + 2 + 16);
    CHECK(4, ord(0xFFUL, 0x1000000L) == 4 + 16 + 64);
    CHECK(5, ord(0x1234UL, 0xFFFFFFL) == 8 + 16 + 128);
    CHECK(6, ord(0xFF1200UL, -0x10001L) == 1 + 2 + 8 + 32);
    vu = 0x00FF;
    CHECK(7, vu != 0x01FF && vu != 0xFFFF && vu == 0xFF && !(vu > 0xFF) && vu < 0x100);

    e2e_finish();
    return 0;
}
