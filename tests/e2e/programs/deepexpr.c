/* e2e: runs=always families=qel14,qel14e expressions deep enough to need
   many temporaries: long products and quotients whose operands are calls,
   calls whose arguments are calls taking structures by value, a function
   of eight parameters of every width, pointers that reach either RAM or
   program memory read at every width, and conditional operators nested in
   arithmetic */
#include "e2e.h"

struct v3 { int x, y, z; };
struct mixp { unsigned char a; long b; int c; };

static long sq(long v) { return v * v; }
static int half(int v) { return v / 2; }
static unsigned char lo(unsigned int v) { return (unsigned char)v; }

static struct v3 v3mk(int x, int y, int z)
{
    struct v3 r;
    r.x = x; r.y = y; r.z = z;
    return r;
}

static long dot(struct v3 a, struct v3 b)
{
    return (long)a.x * b.x + (long)a.y * b.y + (long)a.z * b.z;
}

static struct v3 cross(struct v3 a, struct v3 b)
{
    return v3mk(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

static long eight(unsigned char a, int b, long c, signed char d,
                  unsigned int e, unsigned long f, struct mixp g, unsigned char h)
{
    return a + b + c + d + (long)e + (long)f + g.a + g.b + g.c + h;
}

static const long romtab[3] = {-5L, 70000L, 0x7FFFFFFFL};
static long ramtab[3] = {5L, -70000L, 0x10000L};
static const unsigned int romw[2] = {0xFFFF, 0x1234};
static unsigned int ramw[2] = {1, 2};

static long pick(const long *p, unsigned char i) { return p[i]; }
static unsigned int pickw(const unsigned int *p, unsigned char i) { return p[i]; }

void main(void)
{
    long r;
    int i;
    struct v3 a, b, c;
    struct mixp m;
    const long *lp;
    unsigned char k;

    r = sq(3) * sq(4) - sq(half(10)) / (sq(2) - half(4) - 1) + sq(-lo(0x1FF));
    CHECK(1, r == 144L - 25L / 1 + 65025L);
    r = (sq(100) + half(-7)) % (long)half(300) - (long)lo(300) * half(lo(0x1234) + 2);
    CHECK(2, r == (10000L - 3) % 150 - 44L * 27);

    a = v3mk(1, 2, 3);
    b = v3mk(-4, 5, half(12));
    CHECK(3, dot(a, b) == -4 + 10 + 18);
    c = cross(a, b);
    CHECK(4, c.x == 2 * 6 - 3 * 5 && c.y == 3 * -4 - 1 * 6 && c.z == 1 * 5 - 2 * -4);
    CHECK(5, dot(c, a) == 0 && dot(cross(b, a), b) == 0);
    CHECK(6, dot(cross(v3mk(1, 0, 0), v3mk(0, 1, 0)), v3mk(half(14), 8, 9)) == 9);
    CHECK(7, dot(v3mk(300, 300, 300), v3mk(300, -300, 300)) == 90000L);

    m.a = 200; m.b = -100000L; m.c = -3;
    r = eight(lo(0x1FE), half(-100), sq(300), -8, 65535u, 0xFFFF0000UL, m, lo(m.a + 100));
    CHECK(8, r == 254 - 50 + 90000L - 8 + 65535L + (long)0xFFFF0000UL + 200 - 100000L - 3 + 44);

    for (k = 0, r = 0; k < 3; k++)
        r += pick(romtab, k) - pick(ramtab, k);
    CHECK(9, r == -10L + 140000L + 0x7FFFFFFFL - 0x10000L);
    k = 1;
    lp = k ? romtab : ramtab;
    r = lp[k] + (k ? ramtab : romtab)[k + 1];
    CHECK(10, r == 70000L + 0x10000L);
    CHECK(11, pickw(romw, 0) + pickw(ramw, 1) == 1 && pickw(k ? romw : ramw, k) == 0x1234);

    i = 5;
    r = (i > 3 ? sq(i) : -sq(i)) + (i & 1 ? (i > 4 ? 100 : 200) : 300) * (long)(i < 0 ? -1 : 2);
    CHECK(12, r == 25 + 200);
    i = -5;
    r = (i > 3 ? sq(i) : -sq(i)) + (i & 1 ? (i > 4 ? 100 : 200) : 300) * (long)(i < 0 ? -1 : 2);
    CHECK(13, r == -25 - 200);
    e2e_finish();
}
