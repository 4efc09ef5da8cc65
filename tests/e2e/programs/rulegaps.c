/* e2e: runs=always expressions that once found no code rule: a 3-byte
   value masked and widened to 4 bytes (on Qel12 the masked value sits in
   btemp bytes that overlap both 4-byte temporaries), and stores of 2, 3 and
   4 bytes through an address that needs a call to work out, plain and
   compound (on Qel12 the address waits in a btemp byte while the value is
   read), and a 3-byte element read at a parameter index (on Qel12 the
   parameter kept in W was named by no register: 703) */
#include "e2e.h"

volatile unsigned long m;
volatile unsigned short long g = 0x12F234;
volatile signed short long sg = -0x10F234;

unsigned int warr[5];
unsigned short long tarr[3];
unsigned long larr[2];
volatile unsigned int wg = 0x1234;
volatile unsigned long lg = 0xDEADBEEF;
volatile unsigned char i = 1, j = 2;
unsigned short long tg;

static void tpick(unsigned char k)
{
    tg = tarr[k];
}

int main(void)
{
    m = g & 0x7FFF;
    CHECK(1, m == 0x7234);
    m = sg & 0xFFFF00;
    CHECK(2, m == 0xEF0D00);
    m = sg & (signed short long)-256;
    CHECK(3, m == (unsigned long)-0x10F300);

    warr[i * 3] = wg;
    CHECK(10, warr[3] == 0x1234 && warr[2] == 0 && warr[4] == 0);
    tarr[j * j - 2] = g;
    CHECK(11, tarr[2] == 0x12F234 && tarr[1] == 0);
    larr[i * j - 1] = lg;
    CHECK(12, larr[1] == 0xDEADBEEF && larr[0] == 0);
    warr[i * j + 2] = wg + 1;
    CHECK(13, warr[4] == 0x1235);
    warr[j * 2 - 3] += wg;
    CHECK(14, warr[1] == 0x1234);
    warr[i * j + 1] = 0x0F0F;
    warr[i * j + 1] |= wg;
    CHECK(15, warr[3] == 0x1F3F);
    warr[i * j + 1] &= wg;
    CHECK(16, warr[3] == 0x1234);
    warr[i * j + 1] ^= 0x00FF ^ wg;
    CHECK(17, warr[3] == 0x00FF);
    warr[i * j + 1] -= 0x0100;
    CHECK(18, warr[3] == 0xFFFF);
    larr[i * j - 1] = 0xF0000F01;
    larr[i * j - 1] += lg;
    CHECK(19, larr[1] == 0xCEADCDF0);
    larr[i * j - 1] -= lg;
    CHECK(20, larr[1] == 0xF0000F01);
    tpick(j);
    CHECK(21, tg == 0x12F234);
    tpick(j - 2);
    CHECK(22, tg == 0);
    e2e_finish();
    return 0;
}
