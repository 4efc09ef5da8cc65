/* e2e: runs=always a member of a structure returned by value read in a
   condition, beside "&&", "||" and "?", and a call in a branch of "?" that
   runs only when its branch is taken (small results and those of more than
   8 bytes, which wait in the callee's parameter area) */
#include "e2e.h"

struct point {
    signed char x, y;
};
struct big {
    unsigned char a[10];
};

static unsigned char calls;

static struct point mk(signed char v)
{
    struct point p;
    p.x = v;
    p.y = (signed char)(v + 1);
    ++calls;
    return p;
}

static struct big fill(unsigned char v)
{
    struct big b;
    b.a[0] = v;
    b.a[9] = (unsigned char)(v + 1);
    ++calls;
    return b;
}

volatile unsigned char k, z, one = 1;

int main(void)
{
    if (mk(5).x == 5)
        k = 1;
    CHECK(1, k == 1 && calls == 1);
    if (mk(0).x)
        k = 2;
    CHECK(2, k == 1 && calls == 2);
    if (mk(-1).y)
        k = 3;
    CHECK(3, k == 1 && calls == 3);
    k = z && mk(3).x;
    CHECK(4, k == 0 && calls == 3);
    k = one && mk(3).y == 4;
    CHECK(5, k == 1 && calls == 4);
    k = one || mk(3).x;
    CHECK(6, k == 1 && calls == 4);
    k = z ? mk(9).y : 7;
    CHECK(7, k == 7 && calls == 4);
    k = z ? 7 : mk(9).y;
    CHECK(8, k == 10 && calls == 5);
    k = z ? fill(3).a[9] : 8;
    CHECK(9, k == 8 && calls == 5);
    k = one ? fill(3).a[9] : 8;
    CHECK(10, k == 4 && calls == 6);
    if (fill(6).a[0] == 6 && mk(2).x == 2)
        k = 11;
    CHECK(11, k == 11 && calls == 8);
    e2e_finish();
    return 0;
}
