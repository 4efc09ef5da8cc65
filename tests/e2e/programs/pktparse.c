/* e2e: runs=always
   A packet parser's building blocks: a checksum over a structure in main's
   frame, unions, a two-dimensional table, short-circuit calls, static
   locals, rotations, signed shifts and division, a fall-through switch. */
#include "e2e.h"
typedef unsigned char u8; typedef unsigned int u16; typedef unsigned long u32;
typedef union { u16 w; u8 b[2]; } wb;
typedef struct { u8 len; u8 cmd; u8 data[6]; u8 sum; } pkt_t;
static u8 grid[3][4];
static u8 calls;
static u8 side(u8 v) { calls++; return v; }
static u8 cksum(const pkt_t *p) {
    u8 s = 0, i;
    s += p->len; s += p->cmd;
    for (i = 0; i < p->len && i < sizeof p->data; i++) s += p->data[i];
    return (u8)~s;
}
static u16 counter(void) { static u16 n = 10; return n++; }
static int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
static u32 rotl(u32 v, u8 n) { n &= 31; return n ? (v << n) | (v >> (32 - n)) : v; }
volatile u8 vone = 1, vthree = 3; volatile int vneg = -5;
int main(void) {
    pkt_t p; wb w; u8 i, j; signed char sc; int k; u32 l;
    p.len = 3; p.cmd = 0x41; p.data[0] = 1; p.data[1] = 2; p.data[2] = 250;
    p.sum = cksum(&p);
    CHECK(1, p.sum == 0xBE); /* ~(3 + 0x41 + 1 + 2 + 250), cut to a byte */
    w.w = 0x1234;
    CHECK(2, w.b[0] == 0x34 && w.b[1] == 0x12);
    w.b[1] ^= 0xFF; CHECK(3, w.w == 0xED34);
    for (i = 0; i < 3; i++) for (j = 0; j < 4; j++) grid[i][j] = i * 4 + j;
    CHECK(4, grid[2][3] == 11 && grid[1][0] == 4);
    k = 0; for (i = 0; i < 3; i++) k += grid[i][vthree];
    CHECK(5, k == 3 + 7 + 11);
    calls = 0;
    if (side(0) && side(1)) k = 1;
    CHECK(6, calls == 1);
    if (side(1) || side(1)) k = 2;
    CHECK(7, calls == 2);
    k = (side(2), side(3));
    CHECK(8, k == 3 && calls == 4);
    CHECK(9, counter() == 10 && counter() == 11);
    CHECK(10, clampi(vneg, -3, 3) == -3 && clampi(vneg * -1, -3, 3) == 3 && clampi(1, -3, 3) == 1);
    sc = (signed char)vneg;
    CHECK(11, sc < vone && (u8)sc > vone);
    l = rotl(0x80000001UL, vone);
    CHECK(12, l == 3UL);
    l = rotl(0x12345678UL, 8);
    CHECK(13, l == 0x34567812UL);
    k = vneg;
    CHECK(14, (k >> 1) == -3 && (k / 2) == -2 && (k % 2) == -1);
    CHECK(15, ((u16)k >> vone) == 0x7FFD);
    i = 0; j = 5;
    while (i < j && grid[0][i & 3] < 3) i++;
    CHECK(16, i == 3);
    {
        static const u8 tbl[] = {9, 8, 7, 6};
        u8 idx = vthree;
        CHECK(17, tbl[idx] == 6 && tbl[idx - 3] == 9);
    }
    k = 0;
    switch (p.cmd) { case 'A': k = 1; /* fall */ case 'B': k += 2; break; default: k = 9; }
    CHECK(18, k == 3);
    e2e_finish();
}
