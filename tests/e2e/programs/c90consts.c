/* e2e: runs=always
   Constant corners: enums with negative and repeated values, joined string
   literals and every escape, casts of constants to every size, unsigned
   wrap-around, shifts by the width less one, sizeof of expressions that are
   never evaluated, and the comma operator in for clauses. */
#include "e2e.h"

volatile unsigned char vz;   /* a zero the optimiser cannot see through */

enum e { NEG = -3, ZERO = NEG + 3, AGAIN = 0, BIG = 0x7FFF, DUP = NEG };

static int count(void)
{
    vz = 1;
    return 2;
}

void main(void)
{
    int i, j, s;
    long l;
    unsigned char uc;
    signed char sc;
    char str[] = "ab" "c" "" "d";
    static const char esc[] = "\x41\102\a\b\f\n\r\t\v\\\'\"\?\0z";
    enum e v = NEG;

    CHECK(1, NEG == -3 && ZERO == 0 && AGAIN == 0 && DUP == -3 && BIG == 32767);
    CHECK(2, v < 0 && (int)v == -3 && v == DUP);
    CHECK(3, sizeof(str) == 5 && str[0] == 'a' && str[3] == 'd' && str[4] == 0);
    CHECK(4, esc[0] == 0x41 && esc[1] == 'B' && esc[2] == 7 && esc[3] == 8 && esc[4] == 12);
    CHECK(5, esc[5] == 10 && esc[6] == 13 && esc[7] == 9 && esc[8] == 11 && esc[9] == 92);
    CHECK(6, esc[10] == 39 && esc[11] == 34 && esc[12] == 63 && esc[13] == 0 && esc[14] == 'z');
    CHECK(7, sizeof(esc) == 16);
    CHECK(8, '\377' == (char)0xFF && '\x7f' == 127 && '\0' == 0 && '\12' == 10);
    CHECK(9, sizeof("\x41" "1") == 3 && "\x41" "1"[1] == '1');
    CHECK(10, (unsigned char)(-1) == 255 && (signed char)0x80 == -128 && (unsigned)-1 == 0xFFFFu);
    CHECK(11, (int)0x12345L == 0x2345 && (long)(unsigned)-1 == 65535L && (unsigned long)-1 == 0xFFFFFFFFul);
    CHECK(12, (signed char)255 == -1 && (char)0x141 == 0x41 && (short)0x18000L == (short)0x8000);
    CHECK(13, 0u - 1 == 0xFFFFu && 65535u + 1 == 0 && 0ul - 1 == 4294967295ul);
    CHECK(14, (unsigned)(40000u * 2u) == 14464u && 0xFFFFFFFFul * 0xFFFFFFFFul == 1ul);
    CHECK(15, (1u << 15) == 0x8000u && (1ul << 31) == 0x80000000ul && (-1L >> 31) == -1L);
    CHECK(16, (0x8000u >> 15) == 1 && ((unsigned char)0x80 >> 7) == 1 && (1 << 14) == 16384);
    uc = 1; sc = -128; l = 1; j = 15; i = 1;
    CHECK(17, (i << j) == (int)0x8000 && (l << 31) == (long)0x80000000ul && (uc << 7) == 128);
    CHECK(18, (sc >> 7) == -1 && ((unsigned long)l << 31 >> 31) == 1ul);
    i = 3;
    s = sizeof(i++) + sizeof(vz = 9) + sizeof(count());
    CHECK(19, i == 3 && vz == 0 && s == 2 + 1 + 2);
    for (i = 0, j = 10, s = 0; i < j; i++, j--, s += 1)
        ;
    CHECK(20, i == 5 && j == 5 && s == 5);
    l = -2147483647L - 1;
    CHECK(21, l < 0 && -l == l && (unsigned long)l == 0x80000000ul);
    CHECK(22, (char)vz == 0 && !vz + 1 == 2 && (vz, 7) == 7);
    e2e_finish();
}
