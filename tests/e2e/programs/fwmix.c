/* e2e: runs=always long numbers to text and back (a long's digits into a
   buffer from the end, hex of each byte through a union), switch fall
   through over enum values, conditional expressions with side effects in
   loop conditions, static locals counting calls in several functions */
#include "e2e.h"

typedef union {
    unsigned long l;
    unsigned char b[4];
} lb;

enum cmd { C_NOP, C_INC, C_DBL, C_RESET, C_LAST = 9 };

static char text[12];

static char *ultoa10(unsigned long v, char *end)
{
    *end = 0;
    do {
        *--end = (char)('0' + (unsigned char)(v % 10));
        v /= 10;
    } while (v != 0);
    return end;
}

static unsigned long atoul(const char *s)
{
    unsigned long v = 0;
    while (*s >= '0' && *s <= '9')
        v = v * 10 + (unsigned char)(*s++ - '0');
    return v;
}

static void hex32(unsigned long v, char *out)
{
    lb u;
    signed char i;
    u.l = v;
    for (i = 3; i >= 0; i--) {
        unsigned char hi = u.b[i] >> 4, lo = u.b[i] & 15;
        *out++ = (char)(hi + (hi > 9 ? 'A' - 10 : '0'));
        *out++ = (char)(lo + (lo > 9 ? 'A' - 10 : '0'));
    }
    *out = 0;
}

static int apply(enum cmd c, int v)
{
    switch (c) {
    case C_DBL:
        v *= 2;
        /* fall through */
    case C_INC:
        v++;
        break;
    case C_RESET:
        v = 0;
        /* fall through */
    case C_NOP:
    default:
        break;
    }
    return v;
}

static unsigned char ticks(void)
{
    static unsigned char n = 10;
    return n++;
}

static unsigned char tocks(void)
{
    static unsigned char n;
    return n += 3;
}

static unsigned char streq(const char *a, const char *b)
{
    while (*a && *a == *b)
        a++, b++;
    return *a == *b;
}

int main(void)
{
    char *p;
    unsigned char i, n, t;
    int v;

    p = ultoa10(4000000123UL, text + sizeof text - 1);
    CHECK(1, streq(p, "4000000123") && atoul(p) == 4000000123UL);
    p = ultoa10(0, text + 5);
    CHECK(2, p == text + 4 && *p == '0' && atoul("77x") == 77);
    hex32(0xDEADbeefUL, text);
    CHECK(3, streq(text, "DEADBEEF"));
    hex32(0x0102A0B0UL, text);
    CHECK(4, streq(text, "0102A0B0"));

    v = apply(C_DBL, 5);
    CHECK(5, v == 11 && apply(C_INC, v) == 12 && apply(C_RESET, v) == 0);
    CHECK(6, apply(C_NOP, 3) == 3 && apply(C_LAST, 4) == 4);

    for (i = 0, n = 0; (t = ticks()) < 15 ? (n += t, 1) : 0; i++)
        ;
    CHECK(7, i == 5 && n == 10 + 11 + 12 + 13 + 14 && ticks() == 16);
    n = 0;
    while ((i = tocks()) != 12 && n < 10)
        n++;
    CHECK(8, n == 3 && i == 12 && tocks() == 15);
    i = 0;
    n = 0;
    do
        n += i & 1 ? i : 0;
    while (++i < 7);
    CHECK(9, n == 9);
    e2e_finish();
    return 0;
}
