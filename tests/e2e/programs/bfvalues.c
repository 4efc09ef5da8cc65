/* e2e: runs=always the value of a bit-field changed or assigned where the
   statement reads it is what the field holds: a quotient of a division in a
   wider type (f /= si divides signed ints) cut to the field, a product or a
   sum cut, a value stored cut, the old value of f-- widened, all through a
   pointer and on a direct object */
#include "e2e.h"

struct f {
    unsigned char a : 3;
    unsigned char b : 4;
    unsigned char c : 1;
};

static struct f fs[2], one;
static volatile int minus3 = -3, v100 = 100, v123 = 0x123;
static volatile unsigned char v2d = 0x2D, v1b = 0x1B;
static int si, w;
static unsigned char uc;

static void values(struct f *p)
{
    p->b = 9; si = minus3;
    p->b /= si;               /* 9 / -3 = -3 -> 13 */
    CHECK(1, p->b == 13);
    p->b = 9; w = (p->b %= 4) * 10;
    CHECK(2, w == 10 && p->b == 1);
    p->a = 5; w = (p->a <<= 1);
    CHECK(3, w == 2 && p->a == 2);
    p->a = 5; if ((p->a >>= 1) == 2) uc = 1; else uc = 0;
    CHECK(4, uc == 1);
    p->b = 3; w = (p->b *= 6) + 1000;
    CHECK(5, w == 1002 && p->b == 2);
    p->b = 3; w = (p->b -= 5);
    CHECK(6, w == 14 && p->b == 14);
    p->c = 0; w = p->c--;
    CHECK(7, w == 0 && p->c == 1);
    p->a = 7; si = v100; p->a += si;
    CHECK(8, p->a == 3);
    p->b = 15; p->b /= 300;
    CHECK(9, p->b == 0);
    p->b = 15; w = (p->b ^= 0x3F);
    CHECK(10, w == 0 && p->b == 0);
    p->a = 6; w = -(p->a--);
    CHECK(11, w == -6 && p->a == 5);
    p->a = 2; w = (p->a += 7) == 1;
    CHECK(12, w == 1);
    uc = v2d; w = (p->b = uc);
    CHECK(14, w == 13 && p->b == 13);
    uc = v2d; si = (p->a = uc) + 1;
    CHECK(15, si == 6);
    uc = v1b; if ((p->b = uc) == 11) si = 1; else si = 0;
    CHECK(16, si == 1);
    uc = v1b; w = (p->c = uc) + (p->a = uc);
    CHECK(17, w == 4);
    si = v123; w = (p->b = si) * 2;
    CHECK(18, w == 6);
}

int main(void)
{
    values(&fs[1]);
    values(&one);
    CHECK(20, fs[0].a == 0 && fs[0].b == 0 && fs[0].c == 0);
    e2e_finish();
    return 0;
}
