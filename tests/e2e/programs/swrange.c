/* e2e: swrange: switches whose controlling value has a known range (a mask,
   a shift, a remainder, a bit-field) with cases outside
   that range, a full set of cases and no default
   e2e: runs=always */
#include "e2e.h"

struct reg { unsigned mode : 2; unsigned fast : 1; unsigned div : 3; };
static volatile struct reg vr;

static unsigned char by_mask(unsigned char x)
{
    unsigned char r = 9;
    switch (x & 3) {
    case 0: r = 10; break;
    case 1: r = 11; break;
    case 2: r = 12; break;
    case 3: r = 13; break;
    case 4: r = 14; break;
    }
    return r;
}

static unsigned char by_shift(unsigned char x)
{
    switch (x >> 6) {
    case 3: return 1;
    case 2: return 2;
    case 4: return 3;
    case -1: return 4;
    default: return 5;
    }
}

static unsigned char by_rem(int x)
{
    switch (x % 5) {
    case -4: return 1;
    case -1: return 2;
    case 0: return 3;
    case 4: return 4;
    }
    return 0;
}

static unsigned char by_field(void)
{
    unsigned char r = 0;
    switch (vr.mode) {
    case 0: r = 1; break;
    case 3: r = 4; break;
    }
    switch (vr.div) {
    case 7: r += 70; break;
    case 8: r += 80; break;
    default: r += 10;
    }
    return r;
}

int main(void)
{
    CHECK(1, by_mask(0) == 10 && by_mask(7) == 13 && by_mask(0xFE) == 12 && by_mask(0x81) == 11);
    CHECK(2, by_shift(0xFF) == 1 && by_shift(0x80) == 2 && by_shift(0x3F) == 5 && by_shift(0x40) == 5);
    CHECK(3, by_rem(-9) == 1 && by_rem(-6) == 2 && by_rem(-32768) == 0 && by_rem(-32766) == 2 && by_rem(32767) == 0);
    CHECK(4, by_rem(0) == 3 && by_rem(-5) == 3 && by_rem(14) == 4 && by_rem(-32767) == 0);
    vr.mode = 3; vr.div = 7; vr.fast = 1;
    CHECK(5, by_field() == 74);
    vr.mode = 0; vr.div = 0;
    CHECK(6, by_field() == 11);
    vr.mode = 2; vr.div = 5;
    CHECK(7, by_field() == 10);

    e2e_finish();
    return 0;
}
