/* e2e: runs=always families=qel14,qel14e (the divisions of every size outgrow
   a Qel12 program page)
   signed division and remainder of negative values at 8, 16, 24 and 32
   bits truncate toward zero; 24-bit values wrap, shift and divide like the
   other sizes */
#include "e2e.h"

volatile signed char c7 = 7, cm7 = -7, c100 = -100;
volatile int i7 = 7, im7 = -7, i1000 = -1000;
volatile short long s7 = 7, sm7 = -7, s_big = -1000000;
volatile long l7 = 7, lm7 = -7, l_big = -100000000L;
volatile unsigned short long us = 0xFFFFF0;
volatile unsigned char u3 = 3;

int main(void)
{
    CHECK(1, c100 / c7 == -14 && c100 % c7 == -2);
    CHECK(2, c100 / cm7 == 14 && c100 % cm7 == -2);
    CHECK(3, (-c100) / cm7 == -14 && (-c100) % cm7 == 2);
    CHECK(4, i1000 / i7 == -142 && i1000 % i7 == -6);
    CHECK(5, i1000 / im7 == 142 && i1000 % im7 == -6);
    CHECK(6, 1000 / im7 == -142 && (-i1000) % im7 == 6);
    CHECK(7, s_big / s7 == -142857 && s_big % s7 == -1);
    CHECK(8, s_big / sm7 == 142857 && s_big % sm7 == -1);
    CHECK(9, l_big / l7 == -14285714L && l_big % l7 == -2);
    CHECK(10, l_big / lm7 == 14285714L && l_big % lm7 == -2);
    /* unsigned division of a 24-bit value */
    CHECK(11, us / u3 == 0x555550 && us % 7 == 0xFFFFF0 % 7);
    /* mixed: signed 24-bit by unsigned char (promoted to short long) */
    CHECK(12, s_big / u3 == -333333 && s_big % u3 == -1);
    /* 24-bit wraps */
    {
        short long a = s_big;
        unsigned short long b = us;
        a = a * 1000;                /* -1e9 wraps in 24 bits */
        CHECK(13, a == 0x653600L);
        b += 0x20;                   /* wraps to 0x10 */
        CHECK(14, b == 0x10);
        a = 0x7FFFFF;
        a++;
        CHECK(15, a == -0x800000L && a < 0);
        CHECK(16, (a >> 4) == -0x80000L);
        CHECK(17, ((unsigned short long)a >> 4) == 0x80000ul);
    }
    e2e_finish();
    return 0;
}
