/* e2e: switch3: 16- and 32-bit switches split into byte switches: every
   case, its neighbours, values that share all but one byte with a case,
   and the limits of the type
   e2e: runs=always */
#include "e2e.h"

static unsigned char sparse16(int k)
{
    switch (k) {
    case -32768: return 1; case -500: return 2; case -1: return 3; case 0: return 4;
    case 255: return 5; case 256: return 6; case 1000: return 7; case 32767: return 8;
    }
    return 0;
}

static unsigned char wide32(long k)
{
    switch (k) {
    case 0x80000000L: return 1; case -70000L: return 2; case -1L: return 3; case 0L: return 4;
    case 255L: return 5; case 65536L: return 6; case 70000L: return 7; case 0x7FFFFFFFL: return 8;
    }
    return 0;
}

/* Every case, its neighbours and the limits of int. */
#define ONE16(v, want) do { r = sparse16(v); CHECK(6, r == (want)); } while (0)
static void words(void)
{
    unsigned char r;

    ONE16(-32768, 1); ONE16(-32767, 0);
    ONE16(-501, 0); ONE16(-500, 2); ONE16(-499, 0); ONE16(-256, 0);
    ONE16(-2, 0); ONE16(-1, 3); ONE16(0, 4); ONE16(1, 0);
    ONE16(254, 0); ONE16(255, 5); ONE16(256, 6); ONE16(257, 0);
    ONE16(767, 0); ONE16(999, 0); ONE16(1000, 7); ONE16(1001, 0);
    ONE16(32766, 0); ONE16(32767, 8);
}

/* Every case, its neighbours, values that share all but one byte with a
   case, and the limits of long. */
#define ONE32(v, want) do { r = wide32(v); CHECK(10, r == (want)); } while (0)
static void longs(void)
{
    unsigned char r;

    ONE32(0x80000000L, 1); ONE32(0x80000001L, 0);
    ONE32(-70001L, 0); ONE32(-70000L, 2); ONE32(-69999L, 0); ONE32(0xFFFE0000L, 0);
    ONE32(-2L, 0); ONE32(-1L, 3); ONE32(0L, 4); ONE32(1L, 0);
    ONE32(254L, 0); ONE32(255L, 5); ONE32(256L, 0);
    ONE32(65535L, 0); ONE32(65536L, 6); ONE32(65537L, 0);
    ONE32(69999L, 0); ONE32(70000L, 7); ONE32(70001L, 0);
    ONE32(0x00010170L, 0); ONE32(0x01011170L, 0); ONE32(0x7FFFFF00L, 0);
    ONE32(0x7FFFFFFEL, 0); ONE32(0x7FFFFFFFL, 8);
}

int main(void)
{
    words();
    longs();
    e2e_finish();
    return 0;
}
