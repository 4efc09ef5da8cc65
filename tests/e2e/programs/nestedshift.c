/* e2e: runs=always
   A function's result that shifts a shifted value by counts in variables
   (a mask of `width` bits from bit `lo`): the inner shift is worked out in
   the shift routine's own argument, where the outer shift takes it in
   place, so the outer call must not be moved ahead of the inner one
   (nestedcalls.c: the operands of other routines). */
#include "e2e.h"

int u = 1000;
volatile unsigned char v2 = 2;

static unsigned mask(unsigned char lo, unsigned char width) { return ((1u << width) - 1) << lo; }
static unsigned shl2(unsigned char a, unsigned char b) { return ((unsigned)u << a) << b; }
static int sar2(unsigned char a, unsigned char b) { return (-u >> a) >> b; }
static unsigned shr2(unsigned char a, unsigned char b) { return ((unsigned)u >> a) >> b; }
static unsigned char bshl2(unsigned char a, unsigned char b) { return (unsigned char)((unsigned char)(u >> 2) << a) << b; }
static unsigned long lshl2(unsigned char a, unsigned char b) { return (unsigned long)u << a << b; }
static short long tsar2(unsigned char a, unsigned char b) { return (short long)-u << a >> b; }

int main(void)
{
    unsigned char s = v2;

    CHECK(1, mask(s, s + 6) == 0x03FC);
    CHECK(2, mask(s + 13, s - 1) == 0x8000);
    CHECK(3, shl2(s, s + 1) == 32000);
    CHECK(4, sar2(s, s + 1) == -32);
    CHECK(5, shr2(s, s + 1) == 31);
    CHECK(6, bshl2(s, s - 1) == 0xD0);
    CHECK(7, lshl2(s + 8, s + 8) == 1000UL << 20);
    CHECK(8, tsar2(s + 8, s + 2) == -64000);
    e2e_finish();
    return 0;
}
