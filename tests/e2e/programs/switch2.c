/* e2e: switch2: byte switches of every strategy, every byte value: dense
   cases (a jump table on Qel14 and Qel14E when speed is asked for), tables
   that start at 0 and end at 255, negative, single-case
   e2e: runs=always families=qel14,qel14e */
#include "e2e.h"

/* Cases 10 to 33: a jump table when speed is asked for. */
#pragma switch speed
static unsigned char dense(unsigned char k)
{
    switch (k) {
    case 10: return 1; case 11: return 2; case 12: return 3; case 13: return 4;
    case 14: return 5; case 15: return 6; case 16: return 7; case 17: return 8;
    case 18: return 9; case 19: return 10; case 20: return 11; case 21: return 12;
    case 22: return 13; case 23: return 14; case 24: return 15; case 25: return 16;
    case 26: return 17; case 27: return 18; case 28: return 19; case 29: return 20;
    case 30: return 21; case 31: return 22; case 32: return 23; case 33: return 24;
    default: return 0;
    }
}

/* A table starting at 0 and one ending at 255 (no range test at that end). */
#pragma switch direct
static unsigned char low_end(unsigned char k)
{
    switch (k) {
    case 0: return 1; case 1: return 2; case 3: return 3;
    }
    return 0;
}

#pragma switch direct
static unsigned char high_end(unsigned char k)
{
    switch (k) {
    case 250: return 1; case 252: return 2; case 255: return 3;
    }
    return 0;
}

static unsigned char negative(signed char k)
{
    switch (k) {
    case -128: return 1; case -3: return 2; case -2: return 3; case -1: return 4;
    case 0: return 5; case 1: return 6; case 2: return 7; case 127: return 8;
    }
    return 0;
}

static unsigned char single(unsigned char k)
{
    switch (k) {
    case 42: return 1;
    }
    return 0;
}

static unsigned char ref_negative(signed char k)
{
    if (k == -128) return 1;
    if (k >= -3 && k <= 2) return (unsigned char)(k + 5);
    if (k == 127) return 8;
    return 0;
}

static void bytes(void)
{
    unsigned char i, r, q;

    i = 0;
    do {
        r = i >= 10 && i <= 33 ? i - 9 : 0;
        CHECK(1, dense(i) == r);
        r = i == 0 ? 1 : i == 1 ? 2 : i == 3 ? 3 : 0;
        CHECK(2, low_end(i) == r);
        r = i == 250 ? 1 : i == 252 ? 2 : i == 255 ? 3 : 0;
        CHECK(3, high_end(i) == r);
        r = negative((signed char)i);
        q = ref_negative((signed char)i);
        CHECK(4, r == q);
        r = single(i);
        q = i == 42 ? 1 : 0;
        CHECK(5, r == q);
    } while (++i != 0);
}

int main(void)
{
    bytes();
    e2e_finish();
    return 0;
}
