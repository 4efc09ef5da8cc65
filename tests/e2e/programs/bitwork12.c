/* e2e: runs=always
   The byte and word part of bitwork.c, small enough for a Qel12 chip
   (a two-level return stack: main calls the helpers, which call nothing
   but run-time routines): byte order swap, rotates by constant and
   variable counts, population count, parity, Gray code, sign extension
   from a field width in a variable, bit reversal, masks built by shifting
   a variable, and 24-bit sums and shifts. */
#include "e2e.h"

typedef unsigned char u8;
typedef signed char s8;
typedef unsigned int u16;
typedef int s16;
typedef unsigned short long u24;

volatile u8 v1 = 1, v3 = 3, v4 = 4, v12 = 12;

static u16 swap16(u16 v) { return (u16)((v << 8) | (v >> 8)); }
static u8 rotl8(u8 v, u8 n) { n &= 7; return (u8)((v << n) | (v >> ((8 - n) & 7))); }
static u8 rotr8(u8 v, u8 n) { n &= 7; return (u8)((v >> n) | (v << ((8 - n) & 7))); }

static u8 popcount8(u8 v)
{
    u8 n = 0;
    while (v) {
        v &= (u8)(v - 1);
        n++;
    }
    return n;
}

static u8 parity8(u8 b)
{
    b ^= b >> 4;
    b ^= b >> 2;
    b ^= b >> 1;
    return b & 1;
}

static u8 ungray8(u8 g)
{
    u8 v = g;
    while (g >>= 1)
        v ^= g;
    return v;
}

static s16 sext16(u16 raw, u8 bits)
{
    u16 m = (u16)1 << (bits - 1);
    raw &= (u16)((1u << bits) - 1);
    return (s16)((raw ^ m) - m);
}

static u8 rev8(u8 v)
{
    v = (u8)((v & 0xF0) >> 4 | (v & 0x0F) << 4);
    v = (u8)((v & 0xCC) >> 2 | (v & 0x33) << 2);
    v = (u8)((v & 0xAA) >> 1 | (v & 0x55) << 1);
    return v;
}

static u8 field8(u8 v, u8 lo, u8 width) { return (u8)((v >> lo) & ((1 << width) - 1)); }

int main(void)
{
    u8 i, ok = 1, b = 0x81;
    u16 w = 0x1234, m;
    u24 a = 0x123456, c = 0xFEDCBA;

    CHECK(1, swap16(0x1234) == 0x3412);
    CHECK(2, (u8)((b << 1) | (b >> 7)) == 0x03);
    CHECK(3, (u8)((b >> 1) | (b << 7)) == 0xC0);
    CHECK(4, rotl8(0x81, v1) == 0x03);
    CHECK(5, rotr8(0x81, v3) == 0x30);
    CHECK(6, rotl8(0x96, v12) == 0x69);
    CHECK(7, popcount8(0xA5) == 4 && popcount8(0) == 0 && popcount8(0xFF) == 8);
    CHECK(8, parity8(0x80) == 1 && parity8(0x81) == 0);
    for (i = 0; i < 255; i++) {
        u8 g = i ^ (i >> 1);
        u8 h = (u8)(i + 1) ^ ((u8)(i + 1) >> 1);
        if (ungray8(g) != i || popcount8(g ^ h) != 1) ok = 0;
        if (rev8(rev8(i)) != i) ok = 0;
    }
    CHECK(9, ok);
    CHECK(10, rev8(0xB4) == 0x2D);
    CHECK(11, field8(0xB4, v4, v3) == 0x03);
    CHECK(12, field8(0xB4, v1, v4 + 1) == 0x1A);

    CHECK(20, (u16)((w << 4) | (w >> 12)) == 0x2341);
    CHECK(21, (u16)((w >> 4) | (w << 12)) == 0x4123);
    CHECK(22, sext16(0x0FFF, v12) == -1);
    CHECK(23, sext16(0x0800, v12) == -2048);
    CHECK(24, sext16(0xF7FF, v12) == 2047);
    CHECK(25, sext16(0x10, v4 + 1) == -16);
    m = ((1u << v12) - 1) << v4;
    CHECK(26, m == 0xFFF0);
    m = ~(1u << v12) & ~(1u << v1);
    CHECK(27, m == 0xEFFD);

    CHECK(30, (u24)(a + c) == 0x111110);
    CHECK(31, (u24)(a - c) == 0x13579C);
    CHECK(32, (a << 4) == 0x234560);
    CHECK(33, (c >> 12) == 0xFED);
    CHECK(34, (a ^ c) == 0xECE8EC);
    e2e_finish();
    return 0;
}
