/* e2e: runs=always families=qel12
   Multiplication and division of 8-, 16- and 32-bit values through the
   run-time routines, in functions of several parameters. */
#include "e2e.h"

unsigned int mul16(unsigned int a, unsigned int b) { return a * b; }
unsigned int div16(unsigned int a, unsigned int b) { return a / b; }
unsigned char mod8(unsigned char a, unsigned char b) { return a % b; }
int sdiv(int a, int b) { return a / b; }

unsigned int scale(unsigned char raw, unsigned char gain, unsigned char shift)
{
    unsigned int v = (unsigned int)raw * gain;
    return v >> shift;
}

unsigned char avg4(unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    unsigned int s = a;
    s += b; s += c; s += d;
    return (unsigned char)(s / 4);
}

long lmul(int a, int b) { return (long)a * b; }

int main(void)
{
    unsigned char a = 200, b = 7;
    unsigned int w;
    CHECK(1, mul16(300, 200) == 60000U && mul16(255, 257) == 65535U);
    CHECK(2, div16(60000U, 7) == 8571 && div16(5, 9) == 0);
    CHECK(3, mod8(a, b) == 4 && a / b == 28 && (unsigned int)a * b == 1400);
    CHECK(4, sdiv(-1000, 7) == -142 && sdiv(1000, -3) == -333 && sdiv(-32767, -1) == 32767);
    CHECK(5, scale(250, 200, 4) == 3125);
    CHECK(6, avg4(255, 255, 255, 251) == 254);
    CHECK(7, lmul(-300, 300) == -90000L && lmul(32767, 2) == 65534L);
    w = 1234;
    w = w * 10 + 5;
    CHECK(8, w == 12345 && w % 100 == 45 && w / 1000 == 12);
    e2e_finish();
    return 0;
}
