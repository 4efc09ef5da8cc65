/* e2e: 32-bit arithmetic, long and unsigned long
   e2e: runs=always families=qel14,qel14e (main, the product and the four
   long division routines need more than the 2048 words of program memory
   of the largest Qel12 chip) */
#include "e2e.h"

volatile long la = -2000000000L, lb = 12345L;
volatile unsigned long ua = 4000000000UL, ub = 65537UL;

int main(void)
{
    long l;
    unsigned long u;

    CHECK(1, sizeof(long) == 4);
    l = la - lb;
    CHECK(2, l == -2000012345L);
    l = la + la;                              /* -4e9 wraps to 294967296 */
    CHECK(3, l == 294967296L);
    u = ua + ub;
    CHECK(4, u == 4000065537UL);
    u = ua + 300000000UL;                     /* wraps to 5032704 */
    CHECK(5, u == 5032704UL);
    u = ub * ub;                              /* 4295098369 -> 131073 */
    CHECK(6, u == 131073UL);
    l = lb * -lb;
    CHECK(7, l == -152399025L);
    CHECK(8, ua / ub == 61034UL);
    CHECK(9, ua % ub == 14742UL);
    CHECK(10, la / lb == -162008L);
    CHECK(11, la % lb == -11240L);
    CHECK(12, la / -1L == 2000000000L);
    CHECK(13, la < lb && ua > ub && (long)ua < 0);
    CHECK(14, (ua & 0xFFFF0000UL) == 0xEE6B0000UL && (ua >> 16) == 0xEE6BUL);
    CHECK(15, (ua | 0xFFUL) == 4000000255UL && (ua ^ 0xFFFFFFFFUL) == 294967295UL);
    CHECK(16, ~lb == -12346L);
    u = 0xFFFFFFFFUL;
    u++;
    CHECK(17, u == 0);
    u--;
    CHECK(18, u == 0xFFFFFFFFUL);
    l = lb;
    l *= 1000L;
    CHECK(19, l == 12345000L);
    l /= -3L;
    CHECK(20, l == -4115000L);
    l %= 7L;
    CHECK(21, l == -1L);
    l = 0x12345678L;
    CHECK(22, (unsigned char)l == 0x78 && (unsigned int)l == 0x5678u && (unsigned int)(l >> 16) == 0x1234u);
    /* the truth of a comparison stored into a long */
    l = (la == lb);
    CHECK(23, l == 0);
    l = (lb == 12345L);
    CHECK(24, l == 1L);
    l = (la != lb);
    CHECK(25, l == 1L);
    e2e_finish();
    return 0;
}
