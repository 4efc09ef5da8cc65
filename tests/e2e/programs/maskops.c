/* e2e: runs=always masks written with all the bits of a signed left
   operand (sc |= 0x80, si ^= 0xFFFF, sl &= 0xFF0000): the constant is that
   bit pattern, and the result is the same as through int */
#include "e2e.h"

volatile signed char sc;
volatile int si;
volatile short long sl;
volatile unsigned char uc;

int main(void)
{
    sc = 1;
    sc |= 0x80;
    CHECK(1, sc == -127);
    sc = -1;
    sc &= 0xF0;
    CHECK(2, sc == -16);
    sc ^= 0xFF;
    CHECK(3, sc == 15);
    si = 5;
    si |= 0x8000;
    CHECK(4, si == -32763);
    si ^= 0xFFFF;
    CHECK(5, si == 32762);
    sl = -1;
    sl &= 0xFF0000;
    CHECK(6, sl == -65536L);
    sl |= 0x800001;
    CHECK(7, sl == -65535L);
    uc = 0xFF;
    uc &= ~0x81;
    CHECK(8, uc == 0x7E);
    e2e_finish();
    return 0;
}
