/* e2e: runs=always families=qel14,qel14e larger structures moved through
   callbacks: a twelve-byte record passed by value through a function
   pointer and returned from one, a member of a returned record read
   directly, records copied out of a const table by a run-time index,
   a structure holding a function pointer set at run time, functions that
   return function pointers, a pointer to a function pointer, and members
   of small structures returned through a const table of pointers */
#include "e2e.h"

struct rec {
    char name[4];
    int vals[3];
    unsigned char flags;
    long total;
};

typedef struct rec (*xform_t)(struct rec, int);

static struct rec scale(struct rec r, int k)
{
    unsigned char i;
    r.total = 0;
    for (i = 0; i < 3; i++) {
        r.vals[i] *= k;
        r.total += r.vals[i];
    }
    r.flags |= 1;
    return r;
}

static struct rec shift(struct rec r, int k)
{
    unsigned char i;
    for (i = 0; i < 3; i++)
        r.vals[i] += k;
    r.total += 3L * k;
    r.flags |= 2;
    r.name[0] = (char)((int)'a' + k);
    return r;
}

static const struct rec protos[3] = {
    {"abc", {1, 2, 3}, 0, 6},
    {"xy", {-100, 200, -300}, 0x80, -200},
    {"", {32767, -32768, 1}, 0, 0}
};

static xform_t pick(unsigned char which)
{
    return which ? shift : scale;
}

struct stage {
    xform_t fn;
    int arg;
};

static struct stage pipeline[3];

static struct rec run(struct rec r)
{
    unsigned char i;
    for (i = 0; i < 3 && pipeline[i].fn; i++)
        r = pipeline[i].fn(r, pipeline[i].arg);
    return r;
}

struct span { int lo, hi; };

static struct span around(int c) { struct span s; s.lo = c - 3; s.hi = c + 3; return s; }
static struct span below(int c) { struct span s; s.lo = c - 10; s.hi = c; return s; }
static struct span (*const spans[2])(int) = {around, below};

static long sumvals(struct rec r)
{
    return (long)r.vals[0] + r.vals[1] + r.vals[2];
}

void main(void)
{
    struct rec a, b;
    unsigned char i;
    xform_t f;
    xform_t *fp;

    for (i = 0; i < 3; i++) {
        a = protos[i];
        CHECK(1, a.total == sumvals(protos[i]) || i == 2);
    }
    CHECK(2, a.vals[1] == -32768 && a.name[0] == 0);

    f = pick(0);
    b = f(protos[1], -2);
    CHECK(3, b.vals[0] == 200 && b.vals[2] == 600 && b.total == 400 && b.flags == 0x81);
    CHECK(4, pick(1)(protos[0], 10).vals[2] == 13);
    CHECK(5, pick(1)(pick(0)(protos[0], 3), 1).total == 18 + 3);
    CHECK(6, pick(1)(protos[1], 2).name[0] == 'c' && pick(0)(protos[1], 1).name[1] == 'y');

    pipeline[0].fn = scale;
    pipeline[0].arg = 4;
    pipeline[1].fn = pick(1);
    pipeline[1].arg = -1;
    a = run(protos[0]);
    CHECK(7, a.vals[0] == 3 && a.vals[1] == 7 && a.vals[2] == 11 && a.total == 21 && a.flags == 3);
    CHECK(8, a.name[0] == 'a' - 1 && a.name[1] == 'b');
    pipeline[2].fn = pipeline[0].fn;
    pipeline[2].arg = pipeline[1].arg;
    CHECK(9, run(protos[0]).total == -21);
    CHECK(10, protos[0].vals[0] == 1 && protos[0].total == 6);

    fp = &pipeline[1].fn;
    *fp = scale;
    b = (*fp)(a, 2);
    CHECK(11, b.total == 42 && a.total == 21);
    CHECK(12, (**fp)(b, 0).total == 0 && b.vals[2] == 22);
    /* a member of a returned record as the argument of a further call */
    CHECK(14, sumvals(scale(protos[1], pick(0)(protos[0], 2).vals[2])) == -1200L);
    CHECK(15, sumvals(scale(protos[1], shift(protos[0], 1).vals[0])) == -400L);
    for (i = 0; i < 2; i++)
        CHECK(13, spans[i](100).hi - spans[i](100).lo == (i ? 10 : 6) && spans[i](-5).lo < -5);
    e2e_finish();
}
