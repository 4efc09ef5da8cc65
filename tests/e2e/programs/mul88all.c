/* e2e: the 8x8 products of two bytes widened alike (the run-time routines
   ___bwmul and ___abwmul): all 65,536 pairs, unsigned and signed, each
   against a sum kept by adding the factor once per step
   e2e: runs=always cycles=60000000 */
#include "e2e.h"

volatile unsigned char ua, ub;
volatile signed char sa, sb;

int main(void)
{
    unsigned char i, j;
    unsigned int expect;
    int sexpect;

    i = 0;
    do {
        ua = i;
        expect = 0;
        j = 0;
        do {
            ub = j;
            if ((unsigned int)ua * ub != expect)
                CHECK(1, 0);
            expect += i;
        } while (++j != 0);
        /* The signed products of a by -128..127: a times -128 to start. */
        sa = (signed char)i;
        sexpect = (int)((0u - (unsigned int)(int)sa) << 7);
        j = 0x80;
        do {
            sb = (signed char)j;
            if ((int)sa * sb != sexpect)
                CHECK(2, 0);
            sexpect += sa;
        } while (++j != 0x80);
    } while (++i != 0);
    /* The edges once more, written out. */
    ua = 255;
    ub = 255;
    CHECK(3, (unsigned int)ua * ub == 65025u);
    sa = -128;
    sb = -128;
    CHECK(4, (int)sa * sb == 16384);
    sb = 127;
    CHECK(5, (int)sa * sb == -16256);
    sa = -1;
    sb = -1;
    CHECK(6, (int)sa * sb == 1);
    e2e_finish();
    return 0;
}
