/* e2e: runs=always
   integer promotions and the usual arithmetic conversions: unsigned char
   against signed char, int against unsigned int and long, negation and
   complement of unsigned values, shifts of negative values */
#include "e2e.h"

volatile unsigned char uc = 0xF0;
volatile signed char sc = -16;
volatile unsigned int ui = 0xFFF0;
volatile int si = -16;
volatile unsigned long ul = 0xFFFFFFF0;
volatile long sl = -16;

int main(void)
{
    /* unsigned char promotes to int: no wrap */
    CHECK(1, uc + uc == 0x1E0);
    CHECK(2, (unsigned char)(uc + uc) == 0xE0);
    /* signed char compared to unsigned char: both int */
    CHECK(3, sc < uc);
    /* int vs unsigned int: int converted to unsigned */
    CHECK(4, si == ui);
    CHECK(5, !(si < ui));
    CHECK(6, (unsigned)si > 100u);
    /* long vs unsigned long */
    CHECK(7, sl == ul);
    /* int against long: int widened with sign */
    CHECK(8, si == sl);
    CHECK(9, ui != sl);
    CHECK(10, (long)ui == 0xFFF0L);
    /* char against unsigned int */
    CHECK(11, sc == ui);
    CHECK(12, uc != ui);
    /* negative times unsigned char */
    CHECK(13, sc * uc == -3840);
    CHECK(14, sc * (int)uc == -3840);
    /* unsigned int times int wraps in 16 bits */
    CHECK(15, ui * 2 == 0xFFE0u);
    /* unsigned long against negative int constant */
    CHECK(16, ul > -17L);
    CHECK(17, sl < 0 && ul > 0);
    /* ~ of unsigned char is an int */
    CHECK(18, ~uc == -241);
    CHECK(19, (unsigned char)~uc == 0x0F);
    /* minus of unsigned */
    CHECK(20, -ui == 16u);
    CHECK(21, -ul == 16ul);
    /* shifts */
    CHECK(22, (uc << 4) == 0xF00);
    CHECK(23, (sc >> 2) == -4);
    CHECK(24, (si >> 3) == -2);
    CHECK(25, (sl >> 1) == -8);
    CHECK(26, (ui >> 4) == 0x0FFF);
    CHECK(27, (ul >> 28) == 0xF);
    CHECK(28, (sc << 3) == -128);
    CHECK(29, ((unsigned long)uc << 24) == 0xF0000000ul);
    e2e_finish();
    return 0;
}
