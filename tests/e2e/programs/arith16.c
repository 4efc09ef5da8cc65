/* e2e: 16-bit arithmetic, int, short, unsigned
   e2e: runs=always */
#include "e2e.h"

volatile int ia = -30000, ib = 123;
volatile unsigned int ua = 60000u, ub = 300;
volatile short sh = -2;

int main(void)
{
    int i;
    unsigned int u;

    CHECK(1, sizeof(int) == 2 && sizeof(short) == 2);
    i = ia - ib;                          /* -30123 */
    CHECK(2, i == -30123);
    i = ia - 3000;                        /* -33000 wraps to 32536 */
    CHECK(3, i == 32536);
    u = ua + ub;                          /* 60300 */
    CHECK(4, u == 60300u);
    u = ua + 6000u;                       /* 66000 -> 464 */
    CHECK(5, u == 464);
    u = ua * ub;                          /* 18000000 & 0xFFFF = 43136 */
    CHECK(6, u == 43136u);
    i = ib * sh;
    CHECK(7, i == -246);
    i = ia * 2;                           /* -60000 -> 5536 */
    CHECK(8, i == 5536);
    CHECK(9, ua / ub == 200);
    CHECK(10, ua % 7 == 3);
    CHECK(11, ia / ib == -243);
    CHECK(12, ia % ib == -111);
    CHECK(13, ia / -ib == 243);
    CHECK(14, -ia % ib == 111);
    CHECK(15, ia < ib && ua > ub && ia < 0 && ua > 32767u);
    CHECK(16, (unsigned int)ia == 35536u);
    CHECK(17, (ua & 0xFF00u) == 0xEA00u && (ua | 0x00FF) == 0xEAFFu && (ua ^ 0xFFFFu) == 5535u);
    CHECK(18, ~ib == -124);
    u = ua;
    u += 5536u;                           /* 65536 -> 0 */
    CHECK(19, u == 0);
    u--;
    CHECK(20, u == 65535u);
    i = 32767;
    i++;
    CHECK(21, i == -32767 - 1);
    i = ia;
    i /= 7;
    CHECK(22, i == -4285);
    i %= 100;
    CHECK(23, i == -85);
    CHECK(24, (ua > 59999u) + (ia > -30001) + (ib >= 123) + (ib <= 122) == 3);
    e2e_finish();
    return 0;
}
