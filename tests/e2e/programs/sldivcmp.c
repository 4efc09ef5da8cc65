/* e2e: runs=always a short long quotient found by the random-program tester
   (tests/e2e/randprog); randfound.c and randfound2.c leave no room for it
   in Qel12's data memory */
#include "e2e.h"

volatile short long sld = 127, slr;
volatile signed char scv = -102;

int main(void)
{
    /* A comparison's 0 or 1 as a short long divided by a quotient masked
       and incremented (5792203 / 127 & 7 is 7). */
    slr = 55;
    slr = (short long)(scv == 6) / (((short long)5792203l / sld & 7) + 1);
    CHECK(1, slr == 0);
    scv = 6;
    slr = (short long)(scv == 6) / (((short long)5792203l / sld & 7) + 1);
    CHECK(2, slr == 0);
    sld = 5792203;
    slr = (short long)(scv == 6) * 9 / (((short long)5792203l / sld & 7) + 1);
    CHECK(3, slr == 4);

    e2e_finish();
    return 0;
}
