/* e2e: 8-bit arithmetic, signed and unsigned
   e2e: runs=always */
#include "e2e.h"

volatile unsigned char ua = 200, ub = 7;
volatile signed char sa = -100, sb = 7;

int main(void)
{
    unsigned char u;
    signed char s;

    CHECK(1, sizeof(char) == 1);
    u = ua + ub;                  /* 207 */
    CHECK(2, u == 207);
    u = ua + ua;                  /* wraps to 144 */
    CHECK(3, u == 144);
    u = ub - ua;                  /* 7 - 200 = -193 -> 63 */
    CHECK(4, u == 63);
    u = ua * ub;                  /* 1400 & 0xFF = 120 */
    CHECK(5, u == 120);
    CHECK(6, ua / ub == 28);
    CHECK(7, ua % ub == 4);
    s = sa - sb;                  /* -107 */
    CHECK(8, s == -107);
    s = sa * sb;                  /* -700 -> 68 as 8 bits */
    CHECK(9, s == 68);
    CHECK(10, sa / sb == -14);    /* truncates toward zero */
    CHECK(11, sa % sb == -2);
    CHECK(12, -sa == 100);
    s = sa;
    s = s - 29;                   /* -129 wraps to 127 */
    CHECK(13, s == 127);
    CHECK(14, (unsigned char)~ua == 55);
    CHECK(15, (ua & 0x0F) == 8 && (ua | 0x0F) == 207 && (ua ^ 0xFF) == 55);
    CHECK(16, sa < sb && ua > ub);
    CHECK(17, (signed char)ua < 0);
    u = ua;
    u++;
    ++u;
    u--;
    CHECK(18, u == 201);
    u += 60;                      /* 261 -> 5 */
    CHECK(19, u == 5);
    u -= 6;                       /* -> 255 */
    CHECK(20, u == 255);
    u *= 3;                       /* 765 -> 253 */
    CHECK(21, u == 253);
    u /= 10;
    CHECK(22, u == 25);
    u %= 7;
    CHECK(23, u == 4);
    s = -128;
    s = -s;                       /* stays -128 in 8 bits */
    CHECK(24, s == -128);
    CHECK(25, (!ua) == 0 && (!(ua - 200)) == 1);
    e2e_finish();
    return 0;
}
