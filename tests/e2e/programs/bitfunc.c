/* e2e: runs=always functions returning bit: the result read into bytes and
   bits, tested by if and while, negated, passed on as an argument and
   returned again; the results are comparisons, logical operators, bit
   variables, constants and other bit functions' results */
#include "e2e.h"

static bit flag, got;
static unsigned char n, calls;

static bit above3(unsigned char x) { return x > 3; }
static bit both(unsigned char a, unsigned char b) { return a != 0 && b != 0; }
static bit flagSet(void) { return flag; }
static bit always(void) { return 1; }
static bit never(void) { return 0; }
static bit counted(unsigned char x)
{
    calls++;
    if (x == 7) return 1;
    return above3(x) && !above3(x - 2);
}
static bit notAbove3(unsigned char x) { return !above3(x); }
static unsigned char twice(unsigned char v) { return (unsigned char)(v + v); }

int main(void)
{
    unsigned char r, i;

    r = above3(5);
    CHECK(1, r == 1);
    r = above3(2);
    CHECK(2, r == 0);
    got = above3(200);
    CHECK(3, got);
    got = above3(3);
    CHECK(4, !got);

    r = 0;
    if (above3(4)) r += 10;
    if (above3(1)) r += 20;
    if (!above3(0)) r += 1;
    CHECK(5, r == 11);

    n = 0;
    while (!above3(n)) n++;
    CHECK(6, n == 4);

    CHECK(7, both(1, 2) && !both(0, 2) && !both(3, 0));
    flag = 1;
    CHECK(8, flagSet());
    flag = 0;
    CHECK(9, !flagSet());
    CHECK(10, always() && !never());
    r = (unsigned char)(always() + always() + never());
    CHECK(11, r == 2);

    calls = 0;
    r = 0;
    for (i = 0; i < 9; i++)
        if (counted(i)) r |= (unsigned char)(1u << i);
    /* 4 and 5: above 3 and not above 3 two lower; 7 always */
    CHECK(12, r == 0xB0 && calls == 9);

    r = twice(above3(9));
    CHECK(13, r == 2);
    r = twice(notAbove3(9)) + twice(notAbove3(1));
    CHECK(14, r == 2);
    got = notAbove3(n) || above3(n);
    CHECK(15, got);
    e2e_finish();
    return 0;
}
