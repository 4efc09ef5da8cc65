/* e2e: runs=always families=qel12
   Decimal and BCD conversion of 8- and 16-bit values by division and by
   shifting (double dabble in a long). */
#include "e2e.h"

unsigned char digits[5];

void to_bcd8(unsigned char v, unsigned char *out)
{
    out[0] = v / 100;
    v %= 100;
    out[1] = v / 10;
    out[2] = v % 10;
}

unsigned char packed(unsigned char v)
{
    return (unsigned char)((v / 10) << 4) | (v % 10);
}

unsigned char unpack(unsigned char b)
{
    return (b >> 4) * 10 + (b & 0x0F);
}

void utoa16(unsigned int v)
{
    signed char i;
    for (i = 4; i >= 0; i--) {
        digits[i] = (unsigned char)(v % 10) + '0';
        v /= 10;
    }
}

/* Double dabble by shifting, the way one does without a divider. */
unsigned long dabble(unsigned int v)
{
    unsigned long r = 0;
    unsigned char i, k;
    for (i = 0; i < 16; i++) {
        for (k = 0; k < 20; k += 4)
            if (((r >> k) & 0x0F) >= 5) r += 3UL << k;
        r = (r << 1) | ((v & 0x8000) ? 1 : 0);
        v <<= 1;
    }
    return r;
}

int main(void)
{
    unsigned char d[3];
    to_bcd8(255, d);
    CHECK(1, d[0] == 2 && d[1] == 5 && d[2] == 5);
    to_bcd8(7, d);
    CHECK(2, d[0] == 0 && d[1] == 0 && d[2] == 7);
    CHECK(3, packed(59) == 0x59 && packed(0) == 0);
    CHECK(4, unpack(0x99) == 99 && unpack(0x10) == 10);
    utoa16(65535);
    CHECK(5, digits[0] == '6' && digits[1] == '5' && digits[2] == '5' && digits[3] == '3' && digits[4] == '5');
    utoa16(1207);
    CHECK(6, digits[0] == '0' && digits[1] == '1' && digits[4] == '7');
    CHECK(7, dabble(65535) == 0x65535UL);
    CHECK(8, dabble(9021) == 0x09021UL);
    e2e_finish();
    return 0;
}
