/* e2e: runs=always
   compound assignments of 1 to 4 bytes through pointer parameters into
   array elements, sized for a Qel12 chip: negative products, shifts,
   remainders by negative values, 24-bit values that wrap */
#include "e2e.h"

volatile unsigned char k2 = 2, k3 = 3;
volatile signed char m5 = -5;
unsigned char b[3];
int w[2];
short long s[2];
long l;

static void upd(unsigned char *pb, int *pw, short long *ps, long *pl)
{
    *pb -= k3;
    *pb <<= 1;
    *pw *= m5;
    *pw >>= 2;
    *ps -= m5;
    *ps ^= 0x0F0F0FL;
    *pl += *pw;
    *pl <<= k2;
}

int main(void)
{
    unsigned char i;

    b[0] = 1; b[1] = 200; b[2] = 3;
    w[0] = 1000; w[1] = -1000;
    s[0] = -1; s[1] = 0x7FFFFE;
    l = -100;
    upd(&b[1], &w[1], &s[1], &l);
    CHECK(1, b[1] == 138);                     /* (197 * 2) & 0xFF */
    CHECK(2, w[1] == 1250);                    /* 5000 >> 2 */
    CHECK(3, s[1] == (short long)(0x800003L ^ 0x0F0F0FL) && s[1] < 0);
    CHECK(4, l == 4600L);                      /* (-100 + 1250) * 4 */
    upd(&b[k2 - 2], &w[k2 - 2], &s[k2 - 2], &l);
    CHECK(5, b[0] == 0xFC);                    /* (1 - 3) * 2 */
    CHECK(6, w[0] == -1250);                   /* -5000 >> 2 */
    CHECK(7, s[0] == 0x0F0F0BL);               /* 4 ^ 0x0F0F0F */
    CHECK(8, l == 13400L);                     /* (4600 - 1250) * 4 */
    for (i = 0; i < 3; i++)
        b[i] += (unsigned char)(m5 * i);
    CHECK(9, b[0] == 0xFC && b[1] == 133 && b[2] == 249);
    w[k2 - 1] %= -7;                           /* 1250 % -7 = 4 */
    w[k2 - 2] /= m5;                           /* -1250 / -5 = 250 */
    CHECK(10, w[1] == 4 && w[0] == 250);
    s[k2 - 1] >>= k3;
    CHECK(11, s[1] == (short long)(0x800003L ^ 0x0F0F0FL) >> 3);
    l %= m5 * 1000;                            /* 13400 % -5000 = 3400 */
    CHECK(12, l == 3400L);
    e2e_finish();
    return 0;
}
