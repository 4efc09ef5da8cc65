/* e2e: runs=always families=qel14,qel14e conditional lvalues, pointers to pointers, tables of
   function pointers, structs by value, signed division at every width,
   mixed-width comparisons and unsigned countdowns through zero */
#include "e2e.h"

struct pair { int lo; signed char hi; };

static int a, b;
static long la, lb;
static unsigned char sel;
static volatile signed char vsc = -7;
static volatile int vi = -1000;
static volatile short long vsl = -100000;
static volatile long vl = -1234567L;

static int add(int x, int y) { return x + y; }
static int sub(int x, int y) { return x - y; }
static int mul(int x, int y) { return x * y; }
static int neg(int x, int y) { (void)y; return -x; }
static int (*const ops[])(int, int) = { add, sub, mul, neg };
static int (*ramops[4])(int, int);

static struct pair swap(struct pair p)
{
    struct pair r;
    r.lo = p.hi;
    r.hi = (signed char)p.lo;
    return r;
}

static struct pair make(int lo, signed char hi)
{
    struct pair p;
    p.lo = lo;
    p.hi = hi;
    return p;
}

static void set_min(int **pp, int *cand)
{
    if (**pp > *cand)
        *pp = cand;
}

static unsigned char count_down8(unsigned char from)
{
    unsigned char n = 0;
    unsigned char i;
    for (i = from; i != 255; i--)
        n++;
    return n;
}

static unsigned int count_down16(unsigned int from)
{
    unsigned int n = 0;
    unsigned int i = from;
    do {
        n++;
    } while (i-- != 0);
    return n;
}

static unsigned long count_down32(unsigned long from)
{
    unsigned long n = 0, i;
    for (i = from; i <= from; i--)
        n++;
    return n;
}

int main(void)
{
    int x = 5, y = 9, z = 3;
    int *p = &x;
    int **pp = &p;
    struct pair q;
    unsigned char i;
    signed char sc;
    unsigned int u;

    /* writes through a conditional pointer */
    sel = 1;
    *(sel ? &a : &b) = 11;
    *(sel - 1 ? &a : &b) = 22;
    CHECK(1, a == 11 && b == 22);
    *(sel ? &la : &lb) += 0x10000L;
    (*(sel ? &lb : &la))--;
    CHECK(2, la == 0x10000L && lb == -1L);
    for (i = 0; i < 4; i++)
        (*(i & 1 ? &a : &b))++;
    CHECK(3, a == 13 && b == 24);
    *(sel ? (sel > 1 ? &x : &y) : &z) = 100;
    CHECK(4, x == 5 && y == 100 && z == 3);

    /* pointer to pointer chosen by the callee */
    set_min(pp, &z);
    set_min(&p, &y);
    CHECK(5, p == &z && **pp == 3);
    **pp = 42;
    CHECK(6, z == 42);

    /* tables of function pointers */
    CHECK(7, ops[0](3, 4) == 7 && ops[1](3, 4) == -1 && ops[2](-3, 4) == -12 && ops[3](9, 0) == -9);
    for (i = 0; i < 4; i++)
        ramops[3 - i] = ops[i];
    u = 0;
    for (i = 0; i < 4; i++)
        u += (unsigned int)ramops[i](i + 1, 2);
    /* neg(1)=-1, mul(2,2)=4, sub(3,2)=1, add(4,2)=6 */
    CHECK(8, u == 10);
    CHECK(9, (*ramops[1])(ops[0](1, 1), ramops[2](5, 1)) == 8);

    /* structures through calls by value */
    q = swap(make(-3, 77));
    CHECK(10, q.lo == 77 && q.hi == -3);
    q = swap(swap(make(300, -128)));
    CHECK(11, q.lo == 44 && q.hi == -128);
    CHECK(12, make(-1, 1).lo == -1 && swap(make(5, -9)).lo == -9);

    /* signed division and remainder of negative values */
    sc = vsc;
    CHECK(13, sc / 2 == -3 && sc % 2 == -1 && sc / -2 == 3 && sc % -2 == -1);
    CHECK(14, (signed char)(sc * 18) / 5 == -25 && (signed char)-128 / (signed char)-1 == 128);
    CHECK(15, vi / 7 == -142 && vi % 7 == -6 && vi / -7 == 142 && vi % -7 == -6 && -vi % 7 == 6);
    CHECK(16, vsl / 3 == -33333 && vsl % 3 == -1 && vsl / -1000 == 100 && vsl % 7 == -5);
    CHECK(17, vl / 1000 == -1234 && vl % 1000 == -567 && vl / -3 == 411522 && vl % -3 == -1);
    {
        signed char d = -3;
        int iv = -32768;
        long lv = -2147483647L - 1;
        CHECK(18, iv / d == 10922 && iv % d == -2);
        CHECK(19, lv / d == 715827882L && lv % d == -2L);
        CHECK(20, (vi /= -3) == 333 && (vl %= 10000) == -4567);
    }

    /* comparisons across signed and unsigned widths */
    sc = -1;
    u = 65535u;
    CHECK(21, sc == -1 && (unsigned char)sc == 255 && (unsigned int)sc == u);
    CHECK(22, (int)sc < 0 && sc < (int)1u && !((unsigned int)sc < 1u));
    CHECK(23, (long)u > 0 && (int)u < 0 && (short long)u == 65535 && (signed char)u == -1);
    CHECK(24, (unsigned long)(long)sc == 0xFFFFFFFFUL && (unsigned short long)sc == 0xFFFFFFUL);
    CHECK(25, (unsigned char)300 < (signed char)100 && (signed char)200 < 0);

    /* unsigned counters that pass through zero */
    CHECK(26, count_down8(9) == 10 && count_down8(0) == 1);
    CHECK(27, count_down16(299) == 300 && count_down16(0) == 1);
    CHECK(28, count_down32(70000UL) == 70001UL);

    e2e_finish();
    return 0;
}
