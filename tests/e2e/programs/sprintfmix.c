/* e2e: runs=always families=qel14,qel14e (the 48-byte buffer is larger than
   a Qel12 bank) sprintf as programs call it: several conversions in one
   call, '*' widths and precisions from variables, long, unsigned long, char
   and negative arguments, precisions wider than the digits a value has
   (%.20d), fields around signs and prefixes */
#include <stdio.h>
#include <string.h>
#include "e2e.h"

static char buf[48];
volatile int vneg = -32767 - 1;
volatile long lneg = -2147483647L - 1;
volatile unsigned long ubig = 4294967295UL;
volatile char ch = 'Z';
volatile signed char sc = -5;
volatile int w = 6;

/* The text and the count sprintf returns. */
#define T(n, want, call) CHECK(n, (call) == (int)sizeof(want) - 1 && strcmp(buf, want) == 0);

int main(void)
{
    T(1, "[-32768|  -1|7fff]", sprintf(buf, "[%d|%4d|%x]", vneg, -1, 32767))
    T(2, "-2147483648/4294967295", sprintf(buf, "%ld/%lu", lneg, ubig))
    T(3, "  Z|Z  |-5", sprintf(buf, "%3c|%-3c|%d", ch, ch, sc))
    T(4, "  -00042|", sprintf(buf, "%*.*d|", 8, 5, -42))
    T(5, "-0042 |", sprintf(buf, "%-*.*d|", w, 4, -42))
    T(6, "  +12345678", sprintf(buf, "%+*ld", 11, 12345678L))
    T(7, "00000ffff|FFFF", sprintf(buf, "%09lx|%lX", 65535L, 65535UL))
    T(8, "abc  |  ab", sprintf(buf, "%-*s|%*.*s", w - 1, "abc", 4, 2, "abcd"))
    T(9, "%5 7 -1 65535", sprintf(buf, "%%5 %u %d %u", 7u, -1, 65535u))
    T(10, "      0123", sprintf(buf, "%10.4lo", 83L))
    T(11, "0x00ff", sprintf(buf, "%#06x", 255))
    T(12, "-0000000001", sprintf(buf, "%011ld", -1L))
    T(13, " 00012 ", sprintf(buf, "% -7.5d", 12))
    /* precisions past the widest number of digits */
    T(14, "00000000000000000042", sprintf(buf, "%.20d", 42))
    T(15, "   -00000000000000000042", sprintf(buf, "%24.20ld", -42L))
    T(16, "0x00000000000000ff|0000000000000", sprintf(buf, "%#.16x|%.13o", 255, 0))
    T(17, "000000000000010", sprintf(buf, "%#.15o", 8))
    T(18, "x", sprintf(buf, "%.0d%s", 0, "x"))
    T(19, "1 2 3 4 5 6 7 8", sprintf(buf, "%d %d %d %d %ld %u %c %s", 1, 2, 3, 4, 5L, 6u, '7', "8"))
    T(20, "-1 ffffffff", sprintf(buf, "%ld %lx", -1L, -1L))
    T(21, "  -5|251|-5", sprintf(buf, "%4d|%u|%hd", sc, (unsigned char)sc, sc))
    T(22, "2147483647 -2147483647", sprintf(buf, "%li %li", 2147483647L, -2147483647L))
    e2e_finish();
    return 0;
}
