/* e2e: widened bytes: comparisons of two widened values, masks, bit tests,
   bytes added to and stored into words where they lie; words cut from a
   shifted long held in a temporary
   e2e: runs=always */
#include "e2e.h"

volatile unsigned char vu[4] = {0x00, 0x7F, 0x80, 0xFF};
volatile signed char vs[4] = {0, 127, -128, -1};
unsigned char ua[4], ub[4];
signed char sa[4];
unsigned int word, sum;
int total;
unsigned char flags;
volatile unsigned long vl = 0x12345678ul;

/* The order of two bytes read through pointers, as memcmp reads them. */
static int order(const unsigned char *p, const unsigned char *q)
{
    if (*p != *q)
        return *p < *q ? -1 : 1;
    return 0;
}

static unsigned char below(unsigned char a, unsigned char b) { return a < b; }
static unsigned char atleast(signed char a, signed char b) { return a >= b; }
static unsigned char mixed(unsigned char a, int b) { return a < b; }

static unsigned char count_bits(unsigned char b)
{
    unsigned char n = 0;
    while (b) {
        if (b & 1)
            n++;
        b >>= 1;
    }
    return n;
}

int main(void)
{
    unsigned char i;

    for (i = 0; i < 4; i++) {
        ua[i] = vu[i];
        ub[i] = vu[3 - i];
        sa[i] = vs[i];
    }
    /* Unsigned bytes: 0x80 and 0xFF are above 0x7F. */
    CHECK(1, order(&ua[1], &ua[2]) == -1);
    CHECK(2, order(&ua[3], &ua[0]) == 1);
    CHECK(3, order(&ua[2], &ub[1]) == 0);
    CHECK(4, below(ua[1], ua[2]) && !below(ua[3], ua[2]) && !below(ua[2], ua[2]));
    /* Signed bytes: -128 and -1 are below 0 and 127. */
    CHECK(5, atleast(sa[1], sa[3]) && !atleast(sa[2], sa[0]) && atleast(sa[3], sa[2]));
    CHECK(6, mixed(ua[3], 256) && !mixed(ua[3], 255) && !mixed(ua[0], -1));
    /* Masks of widened values: the sign of a signed byte reaches the
       high byte only through a mask that keeps it. */
    total = sa[2] & 0x7F;
    CHECK(7, total == 0);
    total = sa[3] & 0x1FF;
    CHECK(8, total == 0x1FF);
    total = sa[3] & 0x180;
    CHECK(9, total == 0x180);
    word = ua[3] & 0x1F0;
    CHECK(10, word == 0xF0);
    CHECK(11, (ua[2] & 0x80) != 0 && (ua[1] & 0x80) == 0);
    CHECK(12, count_bits(vu[1]) == 7 && count_bits(vu[2]) == 1 && count_bits(vu[3]) == 8);
    flags = vu[2];
    if (flags & 0x80)
        flags = 1;
    CHECK(13, flags == 1);
    /* Bytes added to, taken from and stored into words. */
    sum = 0x00F0;
    for (i = 0; i < 4; i++)
        sum += ua[i];
    CHECK(14, sum == 0x00F0 + 0x1FE);
    sum -= ua[3];
    CHECK(15, sum == 0x00F0 + 0x1FE - 0xFF);
    sum = 0x0100;
    sum -= ua[1];
    CHECK(16, sum == 0x81);
    word = 0xABCD;
    word = ua[2];
    CHECK(17, word == 0x80);
    word = 0xFFFF;
    word += ua[0];
    CHECK(18, word == 0xFFFF);
    word += ua[3];
    CHECK(19, word == 0xFE);
    word = (unsigned int)(vl >> 16);
    CHECK(20, word == 0x1234);
    word = (unsigned int)(vl >> 8);
    CHECK(21, word == 0x3456);
    e2e_finish();
    return 0;
}
