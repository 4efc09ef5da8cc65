/* e2e: runs=always bit macros on ports and on long masks (set, clear,
   toggle, test with run-time bit numbers), bit reversal of 8, 16 and 32 bit
   values, population counts, parity, rotations by variable counts, lowest
   set bit tricks and arithmetic shifts of negative longs */
#include "e2e.h"

#define BIT_SET(v, n)    ((v) |= (1u << (n)))
#define BIT_CLR(v, n)    ((v) &= ~(1u << (n)))
#define BIT_TGL(v, n)    ((v) ^= (1u << (n)))
#define BIT_TST(v, n)    (((v) >> (n)) & 1u)
#define LBIT(n)          (1UL << (n))
#define LSET(v, n)       ((v) |= LBIT(n))
#define LCLR(v, n)       ((v) &= ~LBIT(n))
#define LTST(v, n)       (((v) & LBIT(n)) != 0)

volatile unsigned char port;
static unsigned long mask;
static unsigned long masks[3];

static unsigned char rev8(unsigned char x)
{
    x = (unsigned char)((x & 0xF0) >> 4 | (x & 0x0F) << 4);
    x = (unsigned char)((x & 0xCC) >> 2 | (x & 0x33) << 2);
    x = (unsigned char)((x & 0xAA) >> 1 | (x & 0x55) << 1);
    return x;
}

static unsigned int rev16(unsigned int x)
{
    return (unsigned int)rev8((unsigned char)x) << 8 | rev8((unsigned char)(x >> 8));
}

static unsigned long rev32(unsigned long x)
{
    unsigned long r = 0;
    unsigned char i;
    for (i = 0; i < 32; i++) {
        r = (r << 1) | (x & 1);
        x >>= 1;
    }
    return r;
}

static unsigned char pop32(unsigned long x)
{
    unsigned char n = 0;
    while (x) {
        x &= x - 1;
        n++;
    }
    return n;
}

static unsigned char parity16(unsigned int x)
{
    x ^= x >> 8;
    x ^= x >> 4;
    x ^= x >> 2;
    x ^= x >> 1;
    return (unsigned char)(x & 1);
}

static unsigned char rol8(unsigned char x, unsigned char n)
{
    n &= 7;
    return (unsigned char)(x << n | x >> (8 - n));
}

static unsigned int ror16(unsigned int x, unsigned char n)
{
    n &= 15;
    return n ? x >> n | x << (16 - n) : x;
}

static unsigned long rol32(unsigned long x, unsigned char n)
{
    n &= 31;
    return n ? x << n | x >> (32 - n) : x;
}

static unsigned char lowbit(unsigned long x)
{
    unsigned long b = x & (~x + 1);     /* isolate the lowest set bit */
    unsigned char i = 0;
    if (!b)
        return 0xFF;
    while (!(b & 1)) {
        b >>= 1;
        i++;
    }
    return i;
}

void main(void)
{
    unsigned char i, n;
    unsigned int w;
    long s;

    port = 0;
    for (i = 0; i < 8; i += 2)
        BIT_SET(port, i);
    CHECK(1, port == 0x55);
    BIT_CLR(port, 4);
    BIT_TGL(port, 7);
    CHECK(2, port == 0xC5);
    n = 0;
    for (i = 0; i < 8; i++)
        n += BIT_TST(port, i);
    CHECK(3, n == 4);

    mask = 0;
    for (i = 3; i < 32; i += 7)
        LSET(mask, i);
    CHECK(4, mask == 0x81020408UL);
    CHECK(5, LTST(mask, 24) && !LTST(mask, 25) && LTST(mask, 3));
    i = 17;
    LCLR(mask, i);
    CHECK(6, mask == 0x81000408UL);
    masks[1] = mask;
    i = 31;
    LSET(masks[1], i);
    masks[2] = masks[1] ^ LBIT(i - 21);
    CHECK(8, masks[0] == 0);
    CHECK(7, masks[1] == 0x81000408UL && masks[2] == 0x81000008UL);

    CHECK(10, rev8(0x01) == 0x80 && rev8(0xB4) == 0x2D);
    CHECK(11, rev16(0x1234) == 0x2C48);
    CHECK(12, rev32(0x12345678UL) == 0x1E6A2C48UL);
    CHECK(13, rev32(1) == 0x80000000UL);
    CHECK(14, pop32(0xFFFFFFFFUL) == 32 && pop32(0x80000001UL) == 2);
    CHECK(15, pop32(0) == 0 && pop32(0x00F0F000UL) == 8);
    CHECK(16, parity16(0x8001) == 0 && parity16(0x8000) == 1 && parity16(0x7FFF) == 1);

    w = 0;
    for (i = 0; i < 10; i++)
        w += rol8(0x81, i);       /* 81 03 06 0C 18 30 60 C0 81 03 */
    CHECK(20, w == 0x81 + 0x03 + 0x06 + 0x0C + 0x18 + 0x30 + 0x60 + 0xC0 + 0x81 + 0x03);
    CHECK(21, ror16(0x0001, 1) == 0x8000 && ror16(0x1234, 4) == 0x4123);
    CHECK(22, ror16(0x1234, 16) == 0x1234 && ror16(0xF00F, 20) == 0xFF00);
    CHECK(23, rol32(0x80000001UL, 1) == 3 && rol32(0x12345678UL, 8) == 0x34567812UL);
    CHECK(24, rol32(0x12345678UL, 36) == 0x23456781UL);
    CHECK(25, lowbit(0) == 0xFF && lowbit(0x00100000UL) == 20 && lowbit(0x80000000UL) == 31);
    CHECK(26, lowbit(0x00006000UL) == 13);

    s = -0x12345L;
    CHECK(30, (s >> 4) == -0x1235L);
    CHECK(31, (s >> 16) == -2L);
    i = 31;
    CHECK(32, (s >> i) == -1L);
    CHECK(33, ((unsigned long)s >> i) == 1UL);
    s = 0x40000000L;
    i = 2;
    CHECK(34, (s << 1 >> i) == (long)0xE0000000UL);
    e2e_finish();
}
