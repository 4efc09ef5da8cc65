/* e2e: runs=always more faults found by the random-program tester
   (tests/e2e/randprog), each as the smallest program that showed it
   (randfound.c leaves no room in Qel12's data memory) */
#include "e2e.h"

volatile unsigned char ucv = 205;
unsigned char bytes[3] = {10, 20, 30};
volatile unsigned char two = 2, rb;
unsigned char by24 = 24;
int folded = 10570;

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

    e2e_finish();
    return 0;
}
