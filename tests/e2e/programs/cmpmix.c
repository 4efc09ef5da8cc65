/* e2e: runs=always
   comparisons and arithmetic that mix signed and unsigned operands of
   every size: conversions that make -1 large, int products that wrap
   before they are widened, ?: whose type comes from both operands */
#include "e2e.h"

volatile unsigned char u255 = 255, u1 = 1, u200 = 200;
volatile signed char sm1 = -1, s100 = 100, sm100 = -100;
volatile unsigned int w0 = 0, w1 = 1;
volatile int im1 = -1, i300 = 300;
volatile short long xm1 = -1;
volatile unsigned short long ux1 = 1;
volatile long lm1 = -1;
volatile unsigned long ul1 = 1;

static unsigned char count_true(void)
{
    unsigned char n = 0;
    /* each of these is false in C */
    if (sm1 == 0xFF) n |= 1;
    if (u255 == -1) n |= 2;
    if (u255 + u1 == 0) n |= 4;
    if (w0 - w1 < 0) n |= 8;
    if (sm1 > u1) n |= 16;
    if (xm1 > ux1 == 0) n |= 32;     /* -1 converted to unsigned 24-bit is large */
    if (lm1 < ul1) n |= 64;
    if ((unsigned char)sm1 != u255) n |= 128;
    return n;
}

int main(void)
{
    int r;
    long lr;
    unsigned int ur;

    CHECK(1, count_true() == 0);
    CHECK(2, u1 - u200 < 0 && u1 - u200 == -199);
    CHECK(3, (unsigned char)(u1 - u200) == 57);
    CHECK(4, im1 < w1 == 0 && im1 < (int)w1);
    CHECK(5, xm1 < 0 && xm1 == lm1 && (unsigned short long)xm1 == 0xFFFFFFUL);
    CHECK(6, (unsigned long)xm1 == 0xFFFFFFFFUL && (unsigned long)(unsigned short long)xm1 == 0xFFFFFFUL);
    r = u200 / sm100;                 /* int division: -2 */
    CHECK(7, r == -2 && u200 % sm100 == 0);
    ur = -7 / 2u;                     /* unsigned: 65529 / 2 */
    CHECK(8, ur == 32764u);
    lr = i300 * i300;                 /* int product wraps before widening */
    CHECK(9, lr == 24464L);
    lr = (long)i300 * i300;
    CHECK(10, lr == 90000L);
    CHECK(11, (sm1 ? -1 : 255) == -1 && (u1 ? sm1 : u255) == -1 && (u1 ? u255 : sm1) == 255);
    CHECK(12, (unsigned char)(s100 + s100) == 200 && (signed char)(s100 + s100) == -56);
    CHECK(13, (s100 + s100) == 200);
    CHECK(14, -u1 == -1 && -w1 == 0xFFFFu && -ux1 == 0xFFFFFFUL && -ul1 == 0xFFFFFFFFUL);
    CHECK(15, ~u1 == -2 && ~w1 == 0xFFFEu && ~sm1 == 0);
    CHECK(16, (u255 ^ sm1) == -256);   /* 255 ^ -1 in int */
    CHECK(17, (u255 & sm1) == 255 && (sm100 | u1) == -99);
    CHECK(18, !(lm1 + 1) && !(xm1 + 1) && (w0 - 1) == 65535u);
    e2e_finish();
    return 0;
}
