/* e2e: runs=always 32-bit multiply, divide and remainder at the edges with
   mixed signs, sized for a Qel12 chip (two long variables, no tables):
   quotients truncate toward zero, remainders take the dividend's sign,
   LONG_MIN by small and large divisors, unsigned values above LONG_MAX */
#include "e2e.h"

volatile long a, b;

int main(void)
{
    a = -2147483647L - 1;
    b = 3;
    CHECK(1, a / b == -715827882L && a % b == -2L);
    b = -3;
    CHECK(2, a / b == 715827882L && a % b == -2L);
    b = 2147483647L;
    CHECK(3, a / b == -1L && a % b == -1L && b / a == 0L && b % a == 2147483647L);
    a = 1000000007L;
    b = -65536L;
    CHECK(4, a / b == -15258L && a % b == 51719L);
    a = -1000000007L;
    b = 65537L;
    CHECK(5, a / b == -15258L && a % b == -36461L);
    a = -46340L;
    b = 46341L;
    CHECK(6, a * b == -2147441940L && b * a == -2147441940L);
    a = -65536L;
    b = 32768L;
    CHECK(7, a * b == -2147483647L - 1);
    CHECK(8, (unsigned long)a / (unsigned long)b == 131070UL && (unsigned long)a % 7UL == 4294901760UL % 7UL);
    e2e_finish();
    return 0;
}
