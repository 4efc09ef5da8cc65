/* e2e: runs=always unions for byte access to a long and an int (low byte
   first), packing bytes from a protocol frame, a checksum over the bytes,
   and static locals that keep state between calls */
#include "e2e.h"

typedef union {
    unsigned long l;
    unsigned int w[2];
    unsigned char b[4];
} long_bytes;

typedef union {
    int i;
    struct {
        unsigned char lo;
        unsigned char hi;
    } s;
} int_bytes;

static unsigned char frame[6] = {0x78, 0x56, 0x34, 0x12, 0x00, 0x00};

static unsigned long from_frame(const unsigned char *p)
{
    long_bytes v;
    unsigned char i;
    for (i = 0; i < 4; i++)
        v.b[i] = p[i];
    return v.l;
}

static unsigned char checksum(unsigned long x)
{
    long_bytes v;
    v.l = x;
    return (unsigned char)(v.b[0] + v.b[1] + v.b[2] + v.b[3]);
}

static unsigned int counter(void)
{
    static unsigned int calls;
    static unsigned char wraps = 0;
    if (++calls == 0)
        wraps++;
    return calls + (unsigned int)wraps * 1000u;
}

static unsigned char toggle(void)
{
    static unsigned char state = 1;
    state = !state;
    return state;
}

int main(void)
{
    long_bytes v;
    int_bytes t;

    v.l = 0x11223344UL;
    CHECK(1, v.b[0] == 0x44 && v.b[3] == 0x11);
    CHECK(2, v.w[0] == 0x3344 && v.w[1] == 0x1122);
    v.b[1] = 0xAA;
    CHECK(3, v.l == 0x1122AA44UL);
    v.w[1] = 0;
    CHECK(4, v.l == 0xAA44UL);

    t.i = -2;
    CHECK(5, t.s.lo == 0xFE && t.s.hi == 0xFF);
    t.s.hi = 0x01;
    CHECK(6, t.i == 0x01FE);

    CHECK(7, from_frame(frame) == 0x12345678UL);
    CHECK(8, from_frame(frame + 2) == 0x1234UL);
    CHECK(9, checksum(0x01020304UL) == 10);
    CHECK(10, sizeof(long_bytes) == 4 && sizeof(int_bytes) == 2);

    CHECK(11, counter() == 1 && counter() == 2 && counter() == 3);
    CHECK(12, toggle() == 0 && toggle() == 1 && toggle() == 0);
    e2e_finish();
    return 0;
}
