/* e2e: runs=always
   Byte steps kept in bytes: CRC-8 (polynomial 0x07) of "123456789", byte
   shifts by one into W (unsigned and signed, left and right, with the
   carry set before them), a byte parameter that the body reads from W
   alone or again after a call, and choices of constants stored into
   narrower objects (the constants cut to the object's type). */
#include "e2e.h"

unsigned char crc;
volatile unsigned char vb = 0x81, vz;
volatile signed char vs = -7;
unsigned char g, st;

void crc8(unsigned char b)
{
    unsigned char i;
    crc ^= b;
    for (i = 0; i < 8; i++) {
        if (crc & 0x80)
            crc = (crc << 1) ^ 0x07;
        else
            crc <<= 1;
    }
}

static unsigned char plus3(unsigned char x) { return x + 3; }
static unsigned char other(void) { return g + 1; }
static unsigned char later(unsigned char x)
{
    g = other();
    return x + g;
}
static void step(unsigned char ev)
{
    st = ev == 'b' ? 2 : 0;
}

int main(void)
{
    static const char text[] = "123456789";
    unsigned char i, a, b;
    signed char s;
    int w;

    crc = 0;
    for (i = 0; text[i]; i++)
        crc8(text[i]);
    CHECK(1, crc == 0xF4);

    /* a borrow leaves the carry set before each shift */
    a = vb;
    b = (a - 0x90) + ((a << 1) ^ 0x07);    /* 0xf1 + 0x05 */
    CHECK(2, b == 0xF6);
    b = (a >> 1) | 0x20;
    CHECK(3, b == 0x60 && a == 0x81);
    s = vs;
    s = (s >> 1) + (vs < 0);                /* -4 + 1 */
    CHECK(4, s == -3);
    b = vz - 1;
    b = (vb >> 1) ^ b;                      /* 0x40 ^ 0xff */
    CHECK(5, b == 0xBF);

    CHECK(6, plus3(vb) == 0x84);
    g = 5;
    CHECK(7, later(vb) == 0x87 && g == 6);
    step('b');
    CHECK(8, st == 2);
    step(vb);
    CHECK(9, st == 0);

    s = vb ? 300 : -1;                      /* 300 cut to 44 */
    CHECK(10, s == 44);
    a = vz ? 0x100 : 0x1ff;
    CHECK(11, a == 0xff);
    w = vb ? (int)0x12345L : -2;
    CHECK(12, w == 0x2345);
    w = vz ? 0x12345L : -2L;
    CHECK(13, w == -2);
    e2e_finish();
    return 0;
}
