/* e2e: runs=always
   shifts of every size by constant and variable counts */
#include "e2e.h"

volatile unsigned char uc = 0x81;
volatile signed char sc = -64;
volatile unsigned int ui = 0x8421u;
volatile int si = -1024;
volatile unsigned long ul = 0x80000001UL;
volatile long sl = -65536L;
volatile unsigned char n1 = 1, n3 = 3, n7 = 7, n8 = 8, n12 = 12, n15 = 15, n17 = 17, n31 = 31;

/* The checks stand in three functions: on Qel12 a function's code must fit
   in one page of program memory. */
static void bytes(void)
{
    unsigned char c;

    c = uc << 1;
    CHECK(1, c == 0x02);
    CHECK(2, (uc << 1) == 0x102);            /* promoted to int */
    CHECK(3, (uc >> 7) == 1 && (uc >> n3) == 0x10);
    CHECK(4, (sc >> 2) == -16 && (sc >> n7) == -1);
    c = uc;
    c <<= n3;
    CHECK(5, c == 0x08);
    c = uc;
    c >>= n1;
    CHECK(6, c == 0x40);
}

static void words(void)
{
    unsigned int u;

    CHECK(7, (ui << 4) == 0x4210u && (ui << n8) == 0x2100u && (ui << n15) == 0x8000u);
    CHECK(8, (ui >> 4) == 0x0842u && (ui >> n12) == 0x8u && (ui >> n15) == 1u);
    CHECK(9, (si >> 3) == -128 && (si >> n15) == -1 && (si << 2) == -4096);
    u = ui;
    u >>= 1;
    CHECK(10, u == 0x4210u);
    u <<= n3;
    CHECK(11, u == 0x1080u);
}

static void longs(void)
{
    unsigned long l;

    CHECK(12, (ul << 1) == 2UL && (ul >> 31) == 1UL && (ul >> n17) == 0x4000UL);
    CHECK(13, (ul << n31) == 0x80000000UL && (ul >> 8) == 0x00800000UL);
    CHECK(14, (sl >> 8) == -256L && (sl >> n17) == -1L && (sl << 4) == -1048576L);
    l = 1;
    l <<= n17;
    CHECK(15, l == 0x20000UL);
    l = 0xF0F0F0F0UL;
    l >>= 4;
    CHECK(16, l == 0x0F0F0F0FUL);
    CHECK(17, (1u << n15) == 0x8000u && (1UL << n31) == 0x80000000UL);
    CHECK(18, (0x1234u >> 8 | 0x1234u << 8) == 0x3412u);   /* byte swap idiom */
}

int main(void)
{
    bytes();
    words();
    longs();
    e2e_finish();
    return 0;
}
