/* e2e: runs=always families=qel14,qel14e
   Function pointers the way a driver layer uses them: tables of operations
   with arguments and results of one to four bytes and of structures,
   handlers with callbacks stored in structures, and visitors passed as
   arguments. Two visitors called through one pointer share their
   parameter area; the one whose calls were once lowered with wider
   pointer arguments asks for more of it, and the walker that calls them
   keeps its count and its visitor pointer above the temporaries of both. */
#include "e2e.h"

struct pt {
    int x, y;
};

struct item {
    unsigned char prio;
    int weight;
};

struct acc {
    long sum;
    unsigned char n;
};

typedef unsigned char (*op8)(unsigned char, unsigned char);
typedef int (*op16)(int, int);
typedef long (*op32)(long);
typedef unsigned long (*opu32)(unsigned long, unsigned char);
typedef struct pt (*opst)(struct pt, int);
typedef void (*visit_fn)(struct acc *, const struct item *);
typedef struct acc (*merge_fn)(struct acc, struct acc);

static unsigned char add8(unsigned char a, unsigned char b) { return a + b; }
static unsigned char sub8(unsigned char a, unsigned char b) { return a - b; }
static unsigned char max8(unsigned char a, unsigned char b) { return a > b ? a : b; }
static int mul16(int a, int b) { return a * b; }
static int div16(int a, int b) { return b ? a / b : 0; }
static long neg32(long a) { return -a; }
static long half32(long a) { return a / 2; }
static unsigned long shl32(unsigned long a, unsigned char n) { return a << n; }
static unsigned long rot32(unsigned long a, unsigned char n) { return (a << n) | (a >> (32 - n)); }
static struct pt movept(struct pt p, int d)
{
    p.x += d;
    p.y -= d;
    return p;
}
static struct pt swappt(struct pt p, int d)
{
    struct pt r;
    r.x = p.y + d;
    r.y = p.x;
    return r;
}

static const op8 ops8[3] = {add8, sub8, max8};
static op16 ops16[2] = {mul16, div16};
static const op32 ops32[] = {neg32, half32};
static opu32 opsu32[2] = {shl32, rot32};
static opst opspt[2] = {movept, swappt};

struct handler {
    unsigned char code;
    int (*fn)(int, int);
    void (*done)(struct handler *, int);
    int last;
};

static void note(struct handler *h, int v) { h->last = v; }

static struct handler handlers[2] = {{1, mul16, note, 0}, {2, div16, note, 0}};

static struct item items[5] = {{3, 120}, {1, -40}, {2, 75}, {5, 300}, {4, 2}};

volatile unsigned char vk = 1;
static unsigned char calls;

static int apply(op16 f, int a, int b)
{
    ++calls;
    return f(a, b);
}

static long fold(const op32 *tab, unsigned char n, long v)
{
    unsigned char i;
    for (i = 0; i < n; ++i)
        v = tab[i](v);
    return v;
}

static int dispatch(unsigned char code, int a, int b)
{
    unsigned char i;
    for (i = 0; i < 2; ++i) {
        struct handler *h = &handlers[i];
        if (h->code == code) {
            int r = h->fn(a, b);
            h->done(h, r);
            return r;
        }
    }
    return -1;
}

static op8 choose(unsigned char k) { return ops8[k % 3]; }

static void add_weight(struct acc *a, const struct item *it)
{
    a->sum += it->weight;
    a->n++;
}

static void add_prio(struct acc *a, const struct item *it)
{
    a->sum += it->prio * 1000L;
    a->n++;
}

static struct acc merge(struct acc a, struct acc b)
{
    a.sum += b.sum;
    a.n += b.n;
    return a;
}

static struct acc walk(const struct item *v, unsigned char n, visit_fn f)
{
    struct acc a = {0, 0};
    while (n--)
        f(&a, v++);
    return a;
}

static struct acc combine(merge_fn m, visit_fn f, visit_fn g) { return m(walk(items, 5, f), walk(items + 1, 3, g)); }

int main(void)
{
    unsigned char k = vk;
    struct pt p = {10, 20}, q;
    struct acc r;

    CHECK(1, ops8[0](200, 100) == 44 && ops8[k](5, 7) == 254 && ops8[k + 1](9, 3) == 9);
    CHECK(2, choose(k + 3)(10, 4) == 6 && (*choose(2))(1, 2) == 2);
    CHECK(3, ops16[0](-300, 7) == -2100 && ops16[k](-300, 7) == -42);
    CHECK(4, apply(ops16[k - 1], 12, 12) == 144 && apply(div16, 7, 0) == 0 && calls == 2);
    CHECK(5, fold(ops32, 2, 1000001L) == -500000L && ops32[k](-7L) == -3L);
    CHECK(6, opsu32[0](0x12345678UL, 4) == 0x23456780UL && opsu32[k](0x80000001UL, 1) == 0x00000003UL);
    q = opspt[0](p, 5);
    CHECK(7, q.x == 15 && q.y == 15 && p.x == 10);
    q = opspt[k](q, k);
    CHECK(8, q.x == 16 && q.y == 15);
    CHECK(9, dispatch(2, 100, 7) == 14 && handlers[1].last == 14 && dispatch(1, -3, 3) == -9 &&
                 handlers[0].last == -9 && dispatch(5, 1, 1) == -1);
    handlers[k].fn = ops16[0];
    CHECK(10, dispatch(2, 6, 7) == 42 && handlers[1].last == 42);
    r = walk(items, 5, add_weight);
    CHECK(11, r.sum == 457 && r.n == 5);
    r = combine(merge, add_weight, add_prio);
    CHECK(12, r.sum == 457 + 8000 && r.n == 8);
    e2e_finish();
    return 0;
}
