/* e2e: runs=always more faults found by the random-program tester
   (tests/e2e/randprog), each as the smallest program that showed it
   (randfound.c leaves no room in Qel12's data memory) */
#include "e2e.h"

volatile unsigned char ucv = 205;
unsigned char bytes[3] = {10, 20, 30};
volatile unsigned char two = 2, rb;
unsigned char by24 = 24;
int folded = 10570;
int ints[3] = {32766, -9887, -2};
signed char scs[3] = {1, 104, 23};
volatile int iv;
unsigned int dbl;

int main(void)
{
    /* An element whose index needs a run-time routine (205 % 3u is 1)
       under an operator whose other side is worked out (Qel12: reading
       that side selected its bank in FSR, which held the element's
       address; 712). */
    rb = bytes[ucv % 3u] + (two << 3);
    CHECK(1, rb == 36);
    rb = bytes[ucv % 3u] - (two & 3);
    CHECK(2, rb == 18);
    rb = bytes[ucv % 3u] | (two | 1);
    CHECK(3, rb == 23);
    rb = 0;
    if (two + 16 <= bytes[ucv % 3u] - (two & 3))
        rb = 1;
    CHECK(4, rb == 1);
    if ((signed char)bytes[ucv % 3u] != (signed char)(two | 20))
        rb = 2;
    CHECK(5, rb == 2);

    /* A comparison that folds once a variable is known to be 0, after a
       division kept for its effects: the jump stayed in a sequence after
       the division (712, then a jump to a label that was dropped). */
    folded = 0;
    rb = 3;
    if ((unsigned int)by24 / 6u < (unsigned int)folded)
        rb = 4;
    CHECK(6, rb == 3 && folded == 0);

    /* A 0 or 1 worked out straight into a run-time routine's parameter
       area ((!x) % 3u), stored there before its condition, whose own call
       overwrote it: the wrong element was read. */
    iv = ints[(unsigned char)(!(unsigned char)ints[(unsigned char)(0u - (unsigned char)ints[2]) % 3u]) % 3u];
    CHECK(7, iv == 32766);

    /* A call's value against a byte sign-extended twice (Qel12: the
       extension was worked out first, in btemp bytes that the call
       destroyed). */
    rb = 0;
    if (((int)scs[2] >> 14) != (int)(unsigned int)scs[2])
        rb = 1;
    CHECK(8, rb == 1);

    /* A two-byte variable added to itself (x += x; the tester's program had
       it as x += c ? x : k): the carry went into its high byte before that
       byte was read as the value added. */
    scs[0] = -3;
    dbl = (unsigned int)scs[0];
    iv = 5;
    if (iv <= 8)
        dbl += dbl;
    else
        dbl += 7u;
    CHECK(9, dbl == 0xFFFAu);

    e2e_finish();
    return 0;
}
