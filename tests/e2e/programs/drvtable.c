/* e2e: runs=always families=qel14,qel14e (the device table outgrows a Qel12 bank)
   A driver table of structures holding names, function pointers and
   register copies, found by name; an integer square root, decimal
   conversion into a local buffer, a bit-serial shift. */
#include <string.h>
#include "e2e.h"
typedef unsigned char u8; typedef unsigned int u16; typedef unsigned long u32;
typedef struct { const char *name; u8 (*rd)(u8); void (*wr)(u8, u8); u8 regs[4]; } dev_t;
static u8 mem[2][4];
static u8 rd0(u8 a) { return mem[0][a & 3]; }
static u8 rd1(u8 a) { return mem[1][a & 3] ^ 0xFF; }
static void wr0(u8 a, u8 v) { mem[0][a & 3] = v; }
static void wr1(u8 a, u8 v) { mem[1][a & 3] = (u8)~v; }
static dev_t devs[2] = { {"uart", rd0, wr0, {1, 2, 3, 4}}, {"spi", rd1, wr1, {5, 6, 7, 8}} };
static u16 isqrt(u32 v) { u32 r = 0, b = 1UL << 30; while (b > v) b >>= 2; while (b) { if (v >= r + b) { v -= r + b; r = (r >> 1) + b; } else r >>= 1; b >>= 2; } return (u16)r; }
static u8 utoa10(u16 v, char *out) { char t[6]; u8 n = 0, i; do { t[n++] = (char)('0' + v % 10); v /= 10; } while (v); for (i = 0; i < n; i++) out[i] = t[n - 1 - i]; out[n] = 0; return n; }
static dev_t *find(const char *nm) { u8 i; for (i = 0; i < 2; i++) if (strcmp(devs[i].name, nm) == 0) return &devs[i]; return 0; }
static u8 spi_shift(u8 out, u8 in) { u8 i, r = 0; for (i = 0; i < 8; i++) { r = (u8)((r << 1) | ((in >> (7 - i)) & 1)); out <<= 1; } return (u8)(r ^ out); }
volatile u8 vk = 3; volatile u32 vbig = 1000000UL;
int main(void) {
    dev_t *d; char buf[8]; u8 n; u16 s;
    d = find("spi");
    CHECK(1, d == &devs[1]);
    d->wr(vk, 0x5A);
    CHECK(2, d->rd(vk) == 0x5A && mem[1][3] == 0xA5);
    devs[0].wr(1, devs[1].regs[vk]);
    CHECK(3, devs[0].rd(1) == 8);
    CHECK(4, find("i2c") == 0);
    s = isqrt(vbig);
    CHECK(5, s == 1000);
    CHECK(6, isqrt(99) == 9 && isqrt(0) == 0 && isqrt(0xFFFFFFFFUL) == 0xFFFF);
    n = utoa10(s, buf);
    CHECK(7, n == 4 && strcmp(buf, "1000") == 0);
    n = utoa10(65535u, buf);
    CHECK(8, n == 5 && buf[0] == '6' && buf[4] == '5' && buf[5] == 0);
    CHECK(9, spi_shift(0, 0xB4) == 0xB4);
    CHECK(10, strlen(devs[vk - 3].name) == 4 && devs[1].name[1] == 'p');
    {
        u8 i, sum = 0;
        for (i = 0; i < 2; i++) { dev_t *p = &devs[i]; sum += p->regs[i + 1] + p->regs[vk]; }
        CHECK(11, sum == 2 + 4 + 7 + 8);
    }
    e2e_finish();
}
