/* e2e: runs=always families=qel14,qel14e sprintf with the flags and fields
   that printf.c leaves out: '-' beside '0', '+' and ' ' with zero fill,
   '#' with precision and with zero, '*' for negative widths and
   precisions, precision with a zero value, %c and %s in fields, and the
   extremes of %u, %o, %lX, %lo and %li */
#include <stdio.h>
#include <string.h>
#include "e2e.h"

static char buf[24];

#define PF1(n, want, f, a) CHECK(n, sprintf(buf, f, a) == (int)sizeof(want) - 1 && strcmp(buf, want) == 0);
#define PF2(n, want, f, a, b) CHECK(n, sprintf(buf, f, a, b) == (int)sizeof(want) - 1 && strcmp(buf, want) == 0);

int main(void)
{
    PF1(1, "42   |", "%-05d|", 42)
    PF1(2, "-42  |", "%-05d|", -42)
    PF1(3, "+0042", "%+05d", 42)
    PF1(4, " 0042", "% 05d", 42)
    PF1(5, "0X00FF", "%#06X", 255)
    PF1(6, "0x0ff", "%#.3x", 255)
    PF1(7, "|", "%.0d|", 0)
    PF1(8, "0", "%#o", 0)
    PF1(9, "0", "%#x", 0)
    PF2(10, "  -7", "%*d", 4, -7)
    PF2(11, "-7  |", "%*d|", -4, -7)
    PF2(12, "00042", "%.*d", 5, 42)
    PF2(13, "42", "%.*d", -1, 42)
    PF1(14, "  00042", "%7.5d", 42)
    PF1(15, "   c|", "%4c|", 'c')
    PF1(16, "c   |", "%-4c|", 'c')
    PF1(17, "  ab|", "%4.2s|", "abcd")
    PF1(18, "65535", "%u", 65535u)
    PF1(19, "177777", "%o", 65535u)
    PF1(20, "FFFFFFFF", "%lX", 0xFFFFFFFFUL)
    PF1(21, "37777777777", "%lo", 0xFFFFFFFFUL)
    PF1(22, "-000000123", "%010ld", -123L)
    PF1(23, "+2147483647", "%+li", 2147483647L)
    PF1(24, "0x7fff", "%#lx", 0x7FFFL)
    PF2(25, "[-1][ffff]", "[%d][%x]", -1, -1)
    PF1(26, "%d", "%%d", 0)
    e2e_finish();
    return 0;
}
