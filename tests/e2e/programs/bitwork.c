/* e2e: runs=always families=qel14,qel14e
   The bit work of a small driver: byte order swaps of 16- and 32-bit
   values, rotates of 8, 16 and 32 bits by constant and variable counts,
   population count and parity, Gray code, sign extension from a field of
   any width, 24-bit arithmetic, bit reversal and masks built by shifting
   a variable. Its code (about 4800 words) is more than a Qel12 chip holds;
   bitwork12.c has the byte and word part for Qel12. */
#include "e2e.h"

typedef unsigned char u8;
typedef signed char s8;
typedef unsigned int u16;
typedef int s16;
typedef unsigned short long u24;
typedef short long s24;
typedef unsigned long u32;
typedef long s32;

volatile u8 v0 = 0, v1 = 1, v3 = 3, v4 = 4, v5 = 5, v7 = 7, v8 = 8, v9 = 9;
volatile u8 v12 = 12, v13 = 13, v15 = 15, v16 = 16, v20 = 20, v23 = 23, v31 = 31;

static u16 swap16(u16 v) { return (u16)((v << 8) | (v >> 8)); }

static u32 swap32(u32 v)
{
    return ((v & 0x000000FFUL) << 24) | ((v & 0x0000FF00UL) << 8) |
           ((v & 0x00FF0000UL) >> 8) | ((v & 0xFF000000UL) >> 24);
}

/* the same swap through bytes, as a protocol layer writes it */
static u32 swap32b(u32 v)
{
    u8 b0 = (u8)v, b1 = (u8)(v >> 8), b2 = (u8)(v >> 16), b3 = (u8)(v >> 24);
    return ((u32)b0 << 24) | ((u32)b1 << 16) | ((u16)b2 << 8) | b3;
}

static u8 rotl8(u8 v, u8 n) { n &= 7; return (u8)((v << n) | (v >> ((8 - n) & 7))); }
static u8 rotr8(u8 v, u8 n) { n &= 7; return (u8)((v >> n) | (v << ((8 - n) & 7))); }
static u16 rotl16(u16 v, u8 n) { n &= 15; return n ? (u16)((v << n) | (v >> (16 - n))) : v; }
static u16 rotr16(u16 v, u8 n) { n &= 15; return n ? (u16)((v >> n) | (v << (16 - n))) : v; }
static u32 rotl32(u32 v, u8 n) { n &= 31; return n ? (v << n) | (v >> (32 - n)) : v; }
static u32 rotr32(u32 v, u8 n) { n &= 31; return n ? (v >> n) | (v << (32 - n)) : v; }

static void swaps_and_rotates(void)
{
    u16 w = 0x1234;
    u32 l = 0x12345678UL;
    u8 b = 0x81;

    CHECK(1, swap16(w) == 0x3412);
    CHECK(2, swap16(0xFF00) == 0x00FF);
    CHECK(3, swap32(l) == 0x78563412UL);
    CHECK(4, swap32b(l) == 0x78563412UL);
    CHECK(5, swap32(swap32b(0xDEADBEEFUL)) == 0xDEADBEEFUL);

    /* constant counts */
    CHECK(6, (u8)((b << 1) | (b >> 7)) == 0x03);
    CHECK(7, (u8)((b >> 1) | (b << 7)) == 0xC0);
    CHECK(8, (u8)((b << 4) | (b >> 4)) == 0x18);
    CHECK(9, (u16)((w << 4) | (w >> 12)) == 0x2341);
    CHECK(10, (u16)((w >> 4) | (w << 12)) == 0x4123);
    CHECK(11, (u16)((w << 8) | (w >> 8)) == 0x3412);
    CHECK(12, ((l << 8) | (l >> 24)) == 0x34567812UL);
    CHECK(13, ((l >> 1) | (l << 31)) == 0x091A2B3CUL);
    CHECK(14, ((l << 1) | (l >> 31)) == 0x2468ACF0UL);
    CHECK(15, ((l << 16) | (l >> 16)) == 0x56781234UL);

    /* variable counts */
    CHECK(16, rotl8(0x81, v1) == 0x03);
    CHECK(17, rotl8(0x81, v0) == 0x81);
    CHECK(18, rotr8(0x81, v3) == 0x30);
    CHECK(19, rotr8(0x96, v9) == 0x4B);
    CHECK(20, rotl16(0x8001, v1) == 0x0003);
    CHECK(21, rotl16(0x1234, v12) == 0x4123);
    CHECK(22, rotr16(0x1234, v4) == 0x4123);
    CHECK(23, rotr16(0x1234, v16) == 0x1234);
    CHECK(24, rotl32(0x80000001UL, v1) == 0x00000003UL);
    CHECK(25, rotl32(l, v20) == 0x67812345UL);
    CHECK(26, rotr32(l, v13) == 0xB3C091A2UL);
    CHECK(27, rotr32(l, v31) == 0x2468ACF0UL);

    /* a rotate that runs in a loop, as a scrambler does */
    {
        u8 i;
        u16 s = 0xACE1;
        for (i = 0; i < 16; i++)
            s = rotl16(s, i);
        /* the counts add up to 120 = 7 * 16 + 8 */
        CHECK(28, s == 0xE1AC);
    }
}

static u8 popcount8(u8 v)
{
    u8 n = 0;
    while (v) {
        v &= (u8)(v - 1);
        n++;
    }
    return n;
}

static u8 popcount32(u32 v)
{
    v = v - ((v >> 1) & 0x55555555UL);
    v = (v & 0x33333333UL) + ((v >> 2) & 0x33333333UL);
    v = (v + (v >> 4)) & 0x0F0F0F0FUL;
    return (u8)((v * 0x01010101UL) >> 24);
}

static u8 parity16(u16 v)
{
    u8 b = (u8)(v ^ (v >> 8));
    b ^= b >> 4;
    b ^= b >> 2;
    b ^= b >> 1;
    return b & 1;
}

static u16 gray(u16 v) { return v ^ (v >> 1); }

static u16 ungray(u16 g)
{
    u16 v = g;
    while (g >>= 1)
        v ^= g;
    return v;
}

static void counting(void)
{
    u16 i;
    u8 ok = 1;

    CHECK(30, popcount8(0) == 0);
    CHECK(31, popcount8(0xFF) == 8);
    CHECK(32, popcount8(0xA5) == 4);
    CHECK(33, popcount32(0) == 0);
    CHECK(34, popcount32(0xFFFFFFFFUL) == 32);
    CHECK(35, popcount32(0x80000001UL) == 2);
    CHECK(36, popcount32(0x12345678UL) == 13);
    CHECK(37, parity16(0x0000) == 0);
    CHECK(38, parity16(0x0001) == 1);
    CHECK(39, parity16(0x8001) == 0);
    CHECK(40, parity16(0x7FFF) == 1);

    CHECK(41, gray(0) == 0);
    CHECK(42, gray(1) == 1);
    CHECK(43, gray(2) == 3);
    CHECK(44, gray(0x00FF) == 0x0080);
    CHECK(45, gray(0xFFFF) == 0x8000);
    CHECK(46, ungray(0x8000) == 0xFFFF);
    /* neighbours differ in one bit, and decoding undoes encoding */
    for (i = 0; i < 300; i++) {
        if (ungray(gray(i)) != i) ok = 0;
        if (popcount8((u8)(gray(i) ^ gray(i + 1))) + popcount8((u8)((gray(i) ^ gray(i + 1)) >> 8)) != 1)
            ok = 0;
    }
    CHECK(47, ok);
}

/* sign extension of the low `bits` bits of a raw sensor field */
static s16 sext16(u16 raw, u8 bits)
{
    u16 m = (u16)1 << (bits - 1);
    raw &= (u16)((1u << bits) - 1);
    return (s16)((raw ^ m) - m);
}

static s32 sext32(u32 raw, u8 bits)
{
    u8 sh = 32 - bits;
    return (s32)(raw << sh) >> sh;
}

static s8 sext8(u8 raw, u8 bits)
{
    u8 sh = 8 - bits;
    return (s8)(raw << sh) >> sh;
}

static void extension(void)
{
    CHECK(50, sext16(0x0FFF, v12) == -1);
    CHECK(51, sext16(0x0800, v12) == -2048);
    CHECK(52, sext16(0x07FF, v12) == 2047);
    CHECK(53, sext16(0xF7FF, v12) == 2047);
    CHECK(54, sext16(0x1F, v5) == -1);
    CHECK(55, sext16(0x10, v5) == -16);
    CHECK(56, sext16(0x8000, v16 - 1) == 0);
    CHECK(57, sext32(0x00FFFFFFUL, v23 + 1) == -1L);
    CHECK(58, sext32(0x00800000UL, v23 + 1) == -8388608L);
    CHECK(59, sext32(0x0003FFFFUL, v20) == 0x3FFFFL - 0x40000L + 0x40000L);
    CHECK(60, sext32(0x000FFFFEUL, v20) == -2L);
    CHECK(61, sext8(0x0F, v4) == -1);
    CHECK(62, sext8(0x07, v4) == 7);
    CHECK(63, sext8(0x28, v7 - 1) == -24);
    /* the same with constant widths, as a header macro writes it */
    CHECK(64, ((s16)(0x0ABCu << 4) >> 4) == -1348);
    CHECK(65, ((s32)(0x00ABCDEFUL << 8) >> 8) == -5517841L);
}

static u24 acc24;
static s24 sacc24;

static u24 mul24(u24 a, u24 b) { return a * b; }

static void arith24(void)
{
    u24 a = 0x123456, b = 0xFEDCBA;
    s24 s = -100000;
    u8 i;

    CHECK(70, sizeof(u24) == 3);
    CHECK(71, (u24)(a + b) == 0x111110);
    CHECK(72, (u24)(b - a) == 0xECA864);
    CHECK(73, (u24)(a - b) == 0x13579C);
    CHECK(74, (a << 4) == 0x234560);
    CHECK(75, (b >> 12) == 0xFED);
    CHECK(76, (a & 0x0F0F0F) == 0x020406);
    CHECK(77, (a | 0xF00000) == 0xF23456);
    CHECK(78, (a ^ b) == 0xECE8EC);
    CHECK(79, mul24(0x1234, 0x100) == 0x123400);
    CHECK(80, mul24(a, 3) == 0x369D02);
    CHECK(81, b / 0x100 == 0xFEDC);
    CHECK(82, b % 1000 == 650);
    CHECK(83, s / 7 == -14285);
    CHECK(84, s % 7 == -5);
    CHECK(85, (s >> 4) == -6250);
    CHECK(86, (s24)(s * 80) == (s24)(-8000000L));
    CHECK(87, b > a);
    CHECK(88, s < 0);

    acc24 = 0;
    sacc24 = 0;
    for (i = 0; i < 20; i++) {
        acc24 += 0x0D0000;
        sacc24 -= 500000;
    }
    /* 20 * 0x0D0000 = 0x1040000 wraps to 0x040000 */
    CHECK(89, acc24 == 0x040000);
    /* -10000000 wraps to 0x67 6980 = 6777216 */
    CHECK(90, sacc24 == 6777216);

    /* 24-bit values widened and narrowed */
    {
        u32 wide = b;
        s32 swide = s;
        u16 low = (u16)b;
        CHECK(91, wide == 0x00FEDCBAUL);
        CHECK(92, swide == -100000L);
        CHECK(93, low == 0xDCBA);
        CHECK(94, (u24)0x89ABCDEFUL == 0xABCDEF);
    }
}

static u8 rev8(u8 v)
{
    v = (u8)((v & 0xF0) >> 4 | (v & 0x0F) << 4);
    v = (u8)((v & 0xCC) >> 2 | (v & 0x33) << 2);
    v = (u8)((v & 0xAA) >> 1 | (v & 0x55) << 1);
    return v;
}

static u16 rev16(u16 v)
{
    u16 r = 0;
    u8 i;
    for (i = 0; i < 16; i++) {
        r = (r << 1) | (v & 1);
        v >>= 1;
    }
    return r;
}

static u32 rev32(u32 v)
{
    return ((u32)rev8((u8)v) << 24) | ((u32)rev8((u8)(v >> 8)) << 16) |
           ((u32)rev8((u8)(v >> 16)) << 8) | rev8((u8)(v >> 24));
}

/* masks of `width` bits from bit `lo`, built from variables */
static u8 field8(u8 v, u8 lo, u8 width) { return (u8)((v >> lo) & ((1 << width) - 1)); }
static u16 mask16(u8 lo, u8 width) { return (u16)(((1u << width) - 1) << lo); }
static u32 mask32(u8 lo, u8 width) { return ((width >= 32 ? 0UL : (1UL << width)) - 1) << lo; }

static u16 insert16(u16 reg, u16 val, u8 lo, u8 width)
{
    u16 m = mask16(lo, width);
    return (reg & ~m) | ((val << lo) & m);
}

static void reversing_and_masks(void)
{
    u8 i, ok = 1;
    u16 reg;

    CHECK(100, rev8(0x01) == 0x80);
    CHECK(101, rev8(0xB4) == 0x2D);
    CHECK(102, rev16(0x0001) == 0x8000);
    CHECK(103, rev16(0x1234) == 0x2C48);
    CHECK(104, rev32(0x00000001UL) == 0x80000000UL);
    CHECK(105, rev32(0x12345678UL) == 0x1E6A2C48UL);
    for (i = 0; i < 255; i++)
        if (rev8(rev8(i)) != i) ok = 0;
    CHECK(106, ok);

    CHECK(107, field8(0xB4, v4, v3) == 0x03);
    CHECK(108, field8(0xB4, v1, v5) == 0x1A);
    CHECK(109, mask16(v4, v8) == 0x0FF0);
    CHECK(110, mask16(v0, v16 - 1) == 0x7FFF);
    CHECK(111, mask16(v15, v1) == 0x8000);
    CHECK(112, mask32(v8, v16) == 0x00FFFF00UL);
    CHECK(113, mask32(v0, v31 + 1) == 0xFFFFFFFFUL);
    CHECK(114, mask32(v31, v1) == 0x80000000UL);
    CHECK(115, mask32(v20, v12) == 0xFFF00000UL);

    reg = 0xFFFF;
    reg = insert16(reg, 0, v4, v4);
    CHECK(116, reg == 0xFF0F);
    reg = insert16(reg, 0x1A5, v7, v9);
    CHECK(117, reg == 0xD28F);

    /* set, clear and test one bit at a variable position */
    {
        u32 flags = 0;
        u8 n;
        for (n = 0; n < 32; n += 3)
            flags |= 1UL << n;
        CHECK(118, flags == 0x49249249UL);
        flags &= ~(1UL << v9);
        CHECK(119, flags == 0x49249049UL);
        CHECK(120, (flags >> (v31 - 1)) & 1 && !((flags >> v31) & 1));
        CHECK(121, !((flags >> v9) & 1));
        flags ^= 1UL << v16;
        CHECK(122, flags == 0x49259049UL);
    }
}

int main(void)
{
    swaps_and_rotates();
    counting();
    extension();
    arith24();
    reversing_and_masks();
    e2e_finish();
    return 0;
}
