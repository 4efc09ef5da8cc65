/* e2e: bit-fields */
#include "e2e.h"

struct flags {
    unsigned a : 1;
    unsigned b : 3;
    unsigned c : 4;
    unsigned d : 7;
    unsigned e : 1;
};

struct mixed {
    unsigned char tag;
    unsigned lo : 4;
    unsigned hi : 4;
    unsigned wide : 12;
};

struct flags gf;
volatile unsigned char seven = 7;

static unsigned sum(struct flags *p) { return p->a + p->b + p->c + p->d + p->e; }

int main(void)
{
    struct flags f;
    struct mixed m;

    gf.a = 1;
    gf.b = 5;
    gf.c = 9;
    gf.d = 100;
    gf.e = 1;
    CHECK(1, gf.a == 1 && gf.b == 5 && gf.c == 9 && gf.d == 100 && gf.e == 1);
    gf.b = seven + 1;                       /* 8 truncates to 0 */
    CHECK(2, gf.b == 0 && gf.a == 1 && gf.c == 9);
    gf.c++;
    CHECK(3, gf.c == 10);
    gf.c += 6;                              /* 16 wraps to 0 */
    CHECK(4, gf.c == 0 && gf.d == 100);
    f = gf;
    f.d = 127;
    f.b = seven;
    CHECK(5, sum(&f) == 1 + 7 + 0 + 127 + 1);
    CHECK(6, gf.d == 100);
    m.tag = 0xAA;
    m.lo = 0xF;
    m.hi = 0x3;
    m.wide = 0xABC;
    CHECK(7, m.tag == 0xAA && m.lo == 0xF && m.hi == 3 && m.wide == 0xABC);
    m.lo = 0;
    CHECK(8, m.hi == 3 && m.wide == 0xABC);
    m.wide = m.wide >> 4;
    CHECK(9, m.wide == 0xAB && m.lo == 0);
    f.e = 0;
    CHECK(10, !f.e && f.a);
    e2e_finish();
    return 0;
}
