/* e2e: runs=always bit-fields */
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
    unsigned wide : 8;
    unsigned two : 2;
    unsigned five : 5;
    unsigned six : 6;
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
    m.wide = 0xBC;
    m.two = 3;
    m.five = 0x15;
    m.six = 0x2A;
    CHECK(7, m.tag == 0xAA && m.lo == 0xF && m.hi == 3 && m.wide == 0xBC);
    m.lo = 0;
    CHECK(8, m.hi == 3 && m.wide == 0xBC && m.two == 3 && m.five == 0x15 && m.six == 0x2A);
    m.wide = m.wide >> 4;
    m.two = seven;                          /* 7 truncates to 3 */
    m.five = seven << 3;                    /* 56 truncates to 24 */
    m.six = m.six + 0x20;                   /* 74 truncates to 10 */
    CHECK(9, m.wide == 0xB && m.lo == 0 && m.two == 3 && m.five == 24 && m.six == 10);
    CHECK(11, sizeof m == 5);
    f.e = 0;
    CHECK(10, !f.e && f.a);
    e2e_finish();
    return 0;
}
