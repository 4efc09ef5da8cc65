/* e2e: runs=always families=qel14,qel14e conversions and compound updates that mix widths and
   signedness: signed bytes widened to every type, unsigned comparisons
   against negative constants, byte counters that wrap, compound operators
   on array elements picked by a side-effecting index, chained assignments
   through different types, the comma operator, and signed division and
   remainder of every width */
#include "e2e.h"

static signed char sc[4] = {-1, -128, 127, -56};
static unsigned char uc[4] = {255, 128, 127, 200};
static int iv[5];
static long lv[3];
static unsigned char idx;

static unsigned char next(void) { return idx++; }

static long widen(signed char c) { return c; }
static unsigned long uwiden(signed char c) { return (unsigned long)c; }
static unsigned int uiwiden(signed char c) { return (unsigned int)c; }

void main(void)
{
    unsigned char i, n;
    unsigned int u;
    int s;
    long l;
    signed char c;
    unsigned char b;

    CHECK(1, widen(sc[0]) == -1L && widen(sc[1]) == -128L && widen(sc[3]) == -56L);
    CHECK(2, uwiden(sc[0]) == 0xFFFFFFFFUL && uwiden(sc[1]) == 0xFFFFFF80UL);
    CHECK(3, uiwiden(sc[3]) == 0xFFC8u && uiwiden(sc[2]) == 127);
    CHECK(4, (signed char)uc[3] == sc[3] && (unsigned char)sc[1] == uc[1]);
    u = 5;
    CHECK(5, u < -1 && !(u > -1) && (long)u > -1L);
    b = 200;
    CHECK(6, b > -1 && (signed char)b < 0 && b + 100 == 300);
    c = -3;
    CHECK(7, c < 1u == 0 && c < 1 && (unsigned char)c == 253);

    n = 0;
    for (b = 250; b != 4; b++)
        n++;
    CHECK(10, n == 10);
    b = 255;
    b++;
    CHECK(11, b == 0);
    b = 255;
    CHECK(12, b + 1 == 256 && (unsigned char)(b + 1) == 0);
    c = 127;
    c++;
    CHECK(13, c == -128);

    idx = 0;
    iv[next()] += 7;
    iv[next()] -= 3;
    iv[next() + 1] |= 0x100;
    CHECK(20, idx == 3 && iv[0] == 7 && iv[1] == -3 && iv[3] == 0x100 && iv[2] == 0);
    lv[next() - 2] = 100000L;
    lv[idx - 3] *= -3;
    lv[2] = lv[idx-- - 3] / 7;
    CHECK(21, lv[1] == -300000L && lv[2] == -42857L && idx == 3);
    lv[0] = 1;
    lv[0] <<= next() + 13;                    /* 16 */
    CHECK(22, lv[0] == 0x10000L && idx == 4);

    l = s = c = -2;
    CHECK(30, l == -2L && s == -2);
    b = s = 0x1234;
    CHECK(31, b == 0x34 && s == 0x1234);
    l = u = 0xFFFF;
    CHECK(32, l == 65535L);
    l = s = (int)0xFFFFu;
    CHECK(33, l == -1L);
    i = (s = 3, s * 4 + 1);
    CHECK(34, i == 13 && s == 3);
    for (i = 0, s = 10; i < s; i += 3, s -= 2)
        ;
    CHECK(35, i == 6 && s == 6);

    s = -7;
    CHECK(40, s / 2 == -3 && s % 2 == -1 && -s % 2 == 1 && s % -2 == -1);
    l = -700001L;
    CHECK(41, l / 10 == -70000L && l % 10 == -1L && l % 1000 == -1);
    c = -100;
    CHECK(42, c / 7 == -14 && c % 7 == -2);
    s = -32767 - 1;
    CHECK(43, s / 256 == -128 && s % 256 == 0 && s / -1 == s);
    l = (long)0x80000000UL;
    CHECK(44, l / 65536L == -32768L && (l + 1) % 65536L == -65535L);
    u = 65535u;
    CHECK(45, u / 256 == 255 && u % 256 == 255 && (int)u / 256 == 0);
    e2e_finish();
}
