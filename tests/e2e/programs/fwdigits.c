/* e2e: runs=always character arithmetic as firmware writes it: numbers to
   decimal and hexadecimal text in a buffer, numbers parsed back from text
   (signs, hex digits of either case, stop at the first non-digit), and
   port pins tested, set and toggled through masks and the chip header's
   bit names */
#include <qel.h>
#include "e2e.h"

#if defined(_QEL12)
#define PORT GPIO
#else
#define PORT PORTB
#endif

static char buf[8];

static unsigned char utoa10(unsigned int v, char *out)
{
    char tmp[5];
    unsigned char n = 0, len;
    do {
        tmp[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    len = n;
    while (n)
        *out++ = tmp[--n];
    *out = '\0';
    return len;
}

static void hex8(unsigned char v, char *out)
{
    static const char digits[] = "0123456789ABCDEF";
    out[0] = digits[v >> 4];
    out[1] = (char)((v & 0x0F) < 10 ? '0' + (v & 0x0F) : 'a' + (v & 0x0F) - 10);
    out[2] = 0;
}

static int parse(const char *s)
{
    int v = 0;
    unsigned char neg = 0, base = 10, d;
    if (*s == '-') {
        neg = 1;
        s++;
    }
    if (s[0] == '0' && (s[1] | 0x20) == 'x') {
        base = 16;
        s += 2;
    }
    for (;; s++) {
        char c = *s;
        if (c >= '0' && c <= '9')
            d = (unsigned char)(c - '0');
        else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            d = (unsigned char)((c | 0x20) - 'a' + 10);
        else
            break;
        if (d >= base)
            break;
        v = v * base + d;
    }
    return neg ? -v : v;
}

static unsigned char same(const char *a, const char *b)
{
    while (*a == *b) {
        if (!*a)
            return 1;
        a++, b++;
    }
    return 0;
}

int main(void)
{
    unsigned char n, pins, i;
    volatile unsigned char bitno = 2;

    n = utoa10(40961u, buf);
    CHECK(1, n == 5 && same(buf, "40961"));
    n = utoa10(0, buf);
    CHECK(2, n == 1 && buf[0] == '0' && buf[1] == 0);
    hex8(0xC7, buf);
    CHECK(3, same(buf, "Cf") == 0 && same(buf, "C7"));
    hex8(0x3E, buf + 2);
    CHECK(4, buf[2] == '3' && buf[3] == 'e');

    CHECK(5, parse("1234") == 1234 && parse("-77x") == -77);
    CHECK(6, parse("0x1aF") == 0x1AF && parse("-0X10") == -16 && parse("12a") == 12);
    CHECK(7, parse("") == 0 && parse("0xg") == 0);
    CHECK(8, buf[0] - '0' + (buf[1] - '0') == 'C' - '0' + 7 && buf[1] - 'A' == -10);

    PORT = 0;
    PORT |= 1 << bitno;
    PORT ^= 0x03;
    pins = PORT;
    CHECK(9, pins == 0x07);
    for (i = 0, n = 0; i < 8; i++)
        if (PORT & (1 << i))
            n++;
    CHECK(10, n == 3);
    PORT ^= 1 << bitno;
    PORT &= (unsigned char)~(1 << (bitno - 1));
    CHECK(11, PORT == 0x01);
#if defined(_QEL12)
    GP1 = 1;
    GP0 ^= 1;
    CHECK(12, GPIO == 0x02 && GP1 && !GP0);
#else
    RB1 = 1;
    RB0 ^= 1;
    CHECK(12, PORTB == 0x02 && RB1 && !RB0);
#endif
    e2e_finish();
    return 0;
}
