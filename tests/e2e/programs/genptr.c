/* e2e: runs=always
   Generic pointers that reach RAM or program memory: tables of them in RAM
   and in program memory initialised with strings, a RAM buffer and a const
   array (with offsets), picked through a conditional, compared and
   subtracted within one object, a pointer into a const byte table
   stepped. */
#include "e2e.h"

static char buf[6] = "ram";
static const char rom[] = "flash";
static const unsigned char tbl[] = {5, 6, 7, 8, 9};
const char *names[4] = {"lit", buf, rom, 0};
const char *const cnames[3] = {rom + 1, buf + 1, "xyz"};
static const unsigned char *tp = tbl + 1;

static const char *pick(unsigned char k, const char *alt)
{
    return k < 4 && names[k] ? names[k] : alt;
}

static unsigned char at(const char *s, unsigned char i) { return (unsigned char)s[i]; }

int main(void)
{
    const char *p, *q;
    unsigned char i, n = 0;

    CHECK(1, at(names[0], 1) == 'i' && at(names[1], 2) == 'm' && at(names[2], 4) == 'h');
    CHECK(2, at(cnames[0], 0) == 'l' && at(cnames[1], 0) == 'a' && at(cnames[2], 2) == 'z');
    CHECK(3, pick(3, rom) == rom && pick(1, rom) == buf && pick(9, "q")[0] == 'q');
    p = rom;
    q = rom + 3;
    CHECK(4, q - p == 3 && q > p && p < q && p != q);
    p = names[1];
    q = buf + 2;
    CHECK(5, q - p == 2 && q > p);
    for (i = 0; i < 4; i++)
        if (names[i] == rom || names[i] == buf)
            n++;
    CHECK(6, n == 2);
    names[3] = cnames[0];
    CHECK(7, *names[3] == 'l' && names[3] - names[2] == 1);
    CHECK(8, tp[0] == 6 && *(tp + 3) == 9 && tp - tbl == 1);
    tp += 2;
    CHECK(9, *tp == 8 && tp[-3] == 5);
    e2e_finish();
    return 0;
}
