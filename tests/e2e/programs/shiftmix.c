/* e2e: runs=always
   shifts by counts known at run time at 8, 16, 24 and 32 bits: negative
   values shifted right keep their sign, unsigned ones do not, bytes are
   promoted before the shift, shifts in compound assignments */
#include "e2e.h"

volatile unsigned char n0 = 0, n1 = 1, n7 = 7, n8 = 8, n15 = 15, n16 = 16, n23 = 23, n31 = 31;
volatile signed char sc = -128;
volatile unsigned char uc = 0x81;
volatile int si = -32768;
volatile unsigned int ui = 0x8001;
volatile short long ss = -0x800000L;
volatile unsigned short long us = 0x800001UL;
volatile long sl = -0x7FFFFFFFL - 1;
volatile unsigned long ul = 0x80000001UL;

int main(void)
{
    /* 8 bits: promoted to int before the shift */
    CHECK(1, (sc >> n7) == -1 && (sc >> n1) == -64 && (sc >> n0) == -128);
    CHECK(2, (uc >> n7) == 1 && (uc << n8) == 0x8100 && (unsigned char)(uc << n1) == 2);
    CHECK(3, (sc << n1) == -256);
    /* 16 bits */
    CHECK(4, (si >> n15) == -1 && (si >> n8) == -128 && (si >> n0) == -32768);
    CHECK(5, (ui >> n15) == 1 && (ui << n1) == 2 && (ui >> n8) == 0x80);
    /* 24 bits */
    CHECK(6, (ss >> n23) == -1 && (ss >> n16) == -128 && (ss >> n8) == -0x8000L);
    CHECK(7, (us >> n23) == 1 && (us << n1) == 2 && (us >> n16) == 0x80);
    /* 32 bits */
    CHECK(8, (sl >> n31) == -1 && (sl >> n16) == -32768L && (sl >> n8) == -0x800000L);
    CHECK(9, (ul >> n31) == 1 && (ul << n1) == 2 && (ul >> n16) == 0x8000);
    CHECK(10, (1L << n31) == sl && (1UL << n31) == 0x80000000UL && (1 << n15) == si);
    /* shifts in compound assignments */
    {
        signed char c = -100;
        int i = -1000;
        short long s = -100000L;
        long l = -100000000L;
        c >>= n1;
        i >>= n7;
        s >>= n8;
        l >>= n16;
        CHECK(11, c == -50 && i == -8 && s == -391 && l == -1526);
        c <<= n1;
        i <<= n8;
        s <<= n15;
        l <<= n15;
        CHECK(12, c == -100 && i == -2048 && s == (short long)(-391L * 32768L) && l == -1526L * 32768L);
    }
    e2e_finish();
    return 0;
}
