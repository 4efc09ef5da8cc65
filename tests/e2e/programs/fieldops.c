/* e2e: runs=always byte members and bit-fields of a structure updated from
   one another, and words shifted left by a constant, widened bit-fields
   among them */
#include "e2e.h"

struct pair {
    unsigned char lo, hi;
};

struct nibbles {
    unsigned char tag;
    unsigned lo : 4;
    unsigned hi : 4;
};

struct flags {
    unsigned a : 3;
    unsigned b : 5;
};

struct pair m;
struct flags f;
volatile int vw = -3;
volatile unsigned int vu = 0x1234;

int main(void)
{
    struct nibbles n;
    int v;
    unsigned int u;

    m.lo = 5;
    m.hi = 0x10;
    m.hi += m.lo + 3;
    CHECK(1, m.hi == 0x18 && m.lo == 5);
    m.lo += m.hi - 1;
    CHECK(2, m.lo == 0x1C && m.hi == 0x18);

    n.tag = 1;
    n.lo = 5;
    n.hi = 2;
    n.hi += n.lo + 3;                       /* both fields read into temporaries */
    CHECK(3, n.hi == 10 && n.lo == 5 && n.tag == 1);
    n.lo += n.hi - 1;                       /* 14 */
    CHECK(4, n.lo == 14 && n.hi == 10);

    f.a = 5;
    f.b = 19;
    v = (int)f.b << 2;
    CHECK(5, v == 76);
    u = (unsigned int)f.a << 2;
    CHECK(6, u == 20);
    v = ((int)f.b << 3) + f.a;
    CHECK(7, v == 157);

    v = vw;
    CHECK(8, (v << 2) == -12 && (v << 3) == -24 && (v << 4) == -48);
    CHECK(9, (v << 5) == -96 && (v << 6) == -192 && (v << 7) == -384);
    u = vu;
    u <<= 5;
    CHECK(10, u == 0x4680);
    u = vu;
    u <<= 7;
    CHECK(11, u == 0x1A00);
    e2e_finish();
    return 0;
}
