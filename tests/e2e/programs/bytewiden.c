/* e2e: bytewiden: byte operands of a comparison are widened to int first: a
   sum, difference, product, shift or complement of bytes compared against
   constants beyond the byte's range, in conditions and in values
   e2e: runs=always */
#include "e2e.h"

static volatile unsigned char vc;
static volatile signed char vs;

static unsigned int tests_u(unsigned char c)
{
    unsigned int m = 0;
    if (c + 1 > 255) m |= 1;
    if (c - 1 < 0) m |= 2;
    if (c * 2 >= 256) m |= 4;
    if ((c << 1) > 0xFF) m |= 8;
    if (~c == 0) m |= 16;          /* never: ~c is an int */
    if (-c < 0) m |= 32;
    if ((unsigned char)(c + 1) == 0) m |= 64;
    if (c + c == 510) m |= 128;
    if ((c ^ 0xFF) == 0) m |= 256;
    if (!(c + 1)) m |= 512;        /* never */
    return m;
}

static unsigned char tests_s(signed char s)
{
    unsigned char m = 0;
    if (s + 1 > 127) m |= 1;
    if (s - 1 < -128) m |= 2;
    if (-s == 128) m |= 4;
    if ((signed char)-s == -128) m |= 8;
    if (s * s > 16000) m |= 16;
    if ((s >> 1) <= -64) m |= 32;
    return m;
}

int main(void)
{
    vc = 255; CHECK(1, tests_u(vc) == 1 + 4 + 8 + 32 + 64 + 128 + 256);
    vc = 0;   CHECK(2, tests_u(vc) == 2);
    vc = 128; CHECK(3, tests_u(vc) == 4 + 8 + 32);
    vc = 127; CHECK(4, tests_u(vc) == 32);
    vs = 127;  CHECK(5, tests_s(vs) == 1 + 16);
    vs = -128; CHECK(6, tests_s(vs) == 2 + 4 + 8 + 16 + 32);
    vs = -127; CHECK(7, tests_s(vs) == 16 + 32);
    vs = 0;    CHECK(8, tests_s(vs) == 0);
    CHECK(9, tests_u(255) == 1 + 4 + 8 + 32 + 64 + 128 + 256 && tests_s(-128) == 2 + 4 + 8 + 16 + 32);

    e2e_finish();
    return 0;
}
