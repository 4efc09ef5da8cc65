/* e2e: runs=always families=qel14,qel14e (the 32-bit division routines and
   the case tables outgrow a Qel12 chip) 32-bit multiply, divide and
   remainder with every sign at the edges (LONG_MIN / -1 left out), from
   tables read at run time: quotients truncate toward zero and remainders
   take the dividend's sign; unsigned products that wrap, and operands of
   mixed sizes and signedness converted as C says */
#include "e2e.h"

volatile long a, b;
volatile unsigned long ua, ub;
volatile int i;
volatile unsigned int w;

struct lcase { long x, y, q, r; };
static const struct lcase ldiv_cases[] = {
    {2147483647L, 1L, 2147483647L, 0L},
    {2147483647L, -1L, -2147483647L, 0L},
    {-2147483647L - 1, 1L, -2147483647L - 1, 0L},
    {-2147483647L - 1, 2L, -1073741824L, 0L},
    {-2147483647L - 1, -2L, 1073741824L, 0L},
    {-2147483647L - 1, 3L, -715827882L, -2L},
    {-2147483647L - 1, -3L, 715827882L, -2L},
    {-2147483647L - 1, 2147483647L, -1L, -1L},
    {2147483647L, -2147483647L - 1, 0L, 2147483647L},
    {-2147483647L - 1, -2147483647L - 1, 1L, 0L},
    {-7L, 2147483647L, 0L, -7L},
    {1000000007L, -65536L, -15258L, 51719L},
    {-1000000007L, 65537L, -15258L, -36461L},
    {-1L, -1L, 1L, 0L},
    {65535L, -65535L, -1L, 0L},
    {-65536L, 256L, -256L, 0L},
};
struct mcase { long x, y, p; };
static const struct mcase lmul_cases[] = {
    {-65536L, 32768L, -2147483647L - 1},
    {32768L, -65536L, -2147483647L - 1},
    {-2147483647L - 1, 1L, -2147483647L - 1},
    {46340L, 46340L, 2147395600L},
    {-46340L, 46341L, -2147441940L},
    {2147483647L, -1L, -2147483647L},
    {-715827882L, 3L, -2147483646L},
    {123456L, -789L, -97406784L},
    {-123456L, -789L, 97406784L},
    {-0x10001L, 0x7FFFL, -2147450879L},
};

int main(void)
{
    unsigned char k, bad;

    bad = 0;
    for (k = 0; k < sizeof ldiv_cases / sizeof ldiv_cases[0]; ++k) {
        a = ldiv_cases[k].x;
        b = ldiv_cases[k].y;
        if (a / b != ldiv_cases[k].q || a % b != ldiv_cases[k].r)
            if (bad == 0) bad = k + 1;
    }
    CHECK(1, bad == 0);
    bad = 0;
    for (k = 0; k < sizeof lmul_cases / sizeof lmul_cases[0]; ++k) {
        a = lmul_cases[k].x;
        b = lmul_cases[k].y;
        if (a * b != lmul_cases[k].p || b * a != lmul_cases[k].p)
            if (bad == 0) bad = k + 1;
    }
    CHECK(2, bad == 0);
    /* unsigned 32-bit */
    ua = 4294967295UL; ub = 65536UL;
    CHECK(3, ua / ub == 65535UL && ua % ub == 65535UL && ua * ub == 0xFFFF0000UL && ua * ua == 1UL);
    ua = 0x10001UL; ub = 0xFFFFUL;
    CHECK(13, ua * ub == 0xFFFFFFFFUL && (ua << 16) * ub == 0xFFFF0000UL);
    ua = 4294967295UL;
    ub = 4294967294UL;
    CHECK(4, ua / ub == 1UL && ua % ub == 1UL && ub / ua == 0UL && ub % ua == ub);
    ub = 10UL;
    CHECK(5, ua / ub == 429496729UL && ua % ub == 5UL);
    /* mixed: long with negative int, and unsigned long with negative long */
    a = -100000L; i = -7;
    CHECK(6, a / i == 14285L && a % i == -5L && a * i == 700000L);
    i = 7;
    CHECK(7, a / i == -14285L && a % i == -5L);
    ua = 100000UL; a = -1L;
    CHECK(8, ua / (unsigned long)a == 0UL && ua * a == 4294867296UL);
    w = 65535u; a = -2L;
    CHECK(9, w * a == -131070L && a / w == 0L && (a % w) == -2L);
    /* int / unsigned int: the int converts to unsigned */
    i = -1; w = 2u;
    CHECK(10, i / w == 32767u && i % w == 1u);
    i = -32767 - 1;
    CHECK(11, i / -1L == 32768L && i % -1L == 0L);
    CHECK(12, (long)i * (long)i == 1073741824L && (long)i * -2 == 65536L);
    e2e_finish();
    return 0;
}
