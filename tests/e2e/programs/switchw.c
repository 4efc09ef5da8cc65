/* e2e: runs=always
   switch on 24-bit values signed and unsigned, on a signed char with
   negative cases, on words whose cases share their low byte, on the high
   half of a long; a switch in a loop whose cases continue the loop */
#include "e2e.h"

static unsigned char sw24(short long v)
{
    switch (v) {
    case -0x800000L: return 1;
    case -1: return 2;
    case 0: return 3;
    case 0x10000L: return 4;
    case 0x10001L: return 5;
    case 0x20000L: return 6;
    case 0x7FFFFFL: return 7;
    case 0x100L: return 8;
    default: return 0;
    }
}

static unsigned char swu24(unsigned short long v)
{
    switch (v) {
    case 0xFFFFFFUL: return 1;
    case 0x800000UL: return 2;
    case 0x7FFFFFUL: return 3;
    default: return 0;
    }
}

static unsigned char swsc(signed char c)
{
    switch (c) {
    case -128: return 1;
    case -1: return 2;
    case 0: return 3;
    case 127: return 4;
    case -2:
    case 2: return 5;
    }
    return 0;
}

static unsigned char swhi(unsigned int v)
{
    /* cases that share their low byte */
    switch (v) {
    case 0x0012: return 1;
    case 0x0112: return 2;
    case 0x1212: return 3;
    case 0xFF12: return 4;
    case 0x0013: return 5;
    default: return 0;
    }
}

static unsigned long swl(unsigned long v)
{
    switch (v >> 16) {
    case 0: return v;
    case 1: return v + 1;
    case 0xFFFF: return 0;
    default: return v & 0xFF;
    }
}

volatile unsigned char dummy;

int main(void)
{
    unsigned char i, n;

    CHECK(1, sw24(-0x800000L) == 1 && sw24(-1) == 2 && sw24(0) == 3 && sw24(0x10000L) == 4);
    CHECK(2, sw24(0x10001L) == 5 && sw24(0x20000L) == 6 && sw24(0x7FFFFFL) == 7 && sw24(0x100L) == 8);
    CHECK(3, sw24(1) == 0 && sw24(0xFFFFL) == 0 && sw24(-0x10000L) == 0 && sw24(0x1FFFFL) == 0);
    CHECK(4, swu24(0xFFFFFFUL) == 1 && swu24(0x800000UL) == 2 && swu24(0x7FFFFFUL) == 3 && swu24(0) == 0);
    CHECK(5, swsc(-128) == 1 && swsc(-1) == 2 && swsc(0) == 3 && swsc(127) == 4);
    CHECK(6, swsc(-2) == 5 && swsc(2) == 5 && swsc(1) == 0 && swsc(-127) == 0);
    CHECK(7, swhi(0x12) == 1 && swhi(0x112) == 2 && swhi(0x1212) == 3 && swhi(0xFF12) == 4);
    CHECK(8, swhi(0x13) == 5 && swhi(0x212) == 0 && swhi(0xFF13) == 0 && swhi(0x1213) == 0);
    CHECK(9, swl(0x1234UL) == 0x1234UL && swl(0x11234UL) == 0x11235UL && swl(0xFFFF0000UL) == 0);
    CHECK(10, swl(0x25678UL) == 0x78);
    /* a switch inside a loop: break leaves the switch, continue the loop */
    n = 0;
    for (i = 0; i < 10; i++) {
        switch (i & 3) {
        case 0:
            continue;
        case 1:
            n += 1;
            break;
        case 2:
            if (i > 5)
                continue;
            n += 10;
            /* falls through */
        default:
            n += 100;
            break;
        }
        n += 2;
    }
    /* i=1:3, 2:112, 3:102, 5:3, 6:continue, 7:102, 9:3 */
    CHECK(11, n == 69);   /* 325 & 0xFF */
    e2e_finish();
    return 0;
}
