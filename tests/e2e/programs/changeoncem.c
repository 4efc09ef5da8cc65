/* e2e: runs=always
   Members of a structure changed in place through a structure pointer
   indexed by a call (sp[f()].m += 2, (sp + f())->x /= 3): the call is
   made once (changeonce.c has the other forms). */
#include "e2e.h"

unsigned char calls;
unsigned char two = 2;
static unsigned char next(void) { return ++calls; }

struct S {
    int m;
    long x;
};
bank3 struct S s[2];
struct S *sp = s;

/* Each change reaches sp[1] once; sp[0] stays zero. */
static void member(unsigned char n, unsigned char ok)
{
    CHECK(n, calls == 1 && ok && s[0].m == 0 && s[0].x == 0);
    calls = 0;
}

static void members(void)
{
    s[1].m = 40;
    s[1].x = 100000;
    calls = 0;
    sp[next()].m += 2;
    member(21, s[1].m == 42);
    sp[next()].m -= 40;
    member(22, s[1].m == 2);
    sp[next()].m *= 105;
    member(23, s[1].m == 210);
    sp[next()].x <<= two;
    member(24, s[1].x == 400000);
    (sp + next())->x /= 3;
    member(25, s[1].x == 133333);
    sp[next()].x |= 0x10001;
    member(26, s[1].x == 0x308D5);
    sp[next()].m++;
    member(27, s[1].m == 211);
    --(sp + next())->x;
    member(28, s[1].x == 0x308D4);
    sp[next()].m %= 100;
    member(29, s[1].m == 11);
}

int main(void)
{
    members();
    e2e_finish();
    return 0;
}
