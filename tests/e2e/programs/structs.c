/* e2e: runs=always families=qel14,qel14e structures and unions: copies,
   members, nesting, arguments (main's automatic objects take 18 bytes, more
   than a Qel12 bank holds) */
#include "e2e.h"

struct point {
    int x, y;
};

struct rect {
    struct point a, b;
    unsigned char colour;
};

union value {
    unsigned long l;
    unsigned int i[2];
    unsigned char c[4];
};

struct total {
    unsigned char n;
    long sum;
};

struct rect g_rect = {{1, 2}, {30, 40}, 7};
struct total g_total = {0, 0x00FFFFFFL};
/* a volatile pointer object initialised with an address */
struct total *volatile g_ptotal = &g_total;
volatile long step = 0x01020304L;
volatile int offset = 5;

static struct point add(struct point p, struct point q)
{
    struct point r;
    r.x = p.x + q.x;
    r.y = p.y + q.y;
    return r;
}

static int area(const struct rect *r) { return (r->b.x - r->a.x) * (r->b.y - r->a.y); }

/* a long member changed in place through the pointer: carries and borrows
   through every byte */
static void account(struct total *t, long add, long sub)
{
    t->sum += add;
    t->sum -= sub;
    ++t->n;
}

static void move(struct rect *r, int d)
{
    r->a.x += d;
    r->b.x += d;
}

int main(void)
{
    struct rect r;
    struct point p;
    union value v;
    struct rect *pr;

    CHECK(1, area(&g_rect) == 29 * 38);
    r = g_rect;
    CHECK(2, r.a.x == 1 && r.b.y == 40 && r.colour == 7);
    move(&r, offset);
    CHECK(3, r.a.x == 6 && r.b.x == 35 && g_rect.a.x == 1);
    p = add(r.a, r.b);
    CHECK(4, p.x == 41 && p.y == 42);
    pr = &r;
    pr->colour++;
    CHECK(5, r.colour == 8);
    CHECK(6, (&r.b)->y == 40);
    CHECK(7, sizeof(struct point) == 2 * sizeof(int));
    v.l = 0;
    v.c[0] = 0x11;
    CHECK(8, v.l == 0x11UL && v.i[0] == 0x11u);   /* the first byte is the low one */
    v.l = 0xAABBCCDDUL;
    CHECK(9, v.c[0] == 0xDD && v.c[3] == 0xAA && v.i[1] == 0xAABBu);
    v.i[1] = 0;
    CHECK(10, v.l == 0xCCDDUL);
    CHECK(11, sizeof v == 4);
    account(&g_total, step, 0x10L);
    CHECK(12, g_total.sum == 0x020202F3L && g_total.n == 1);
    account(&g_total, 0x10L, 0x02020304L);
    CHECK(13, g_total.sum == -1L);
    g_ptotal->n = 7;
    CHECK(14, g_total.n == 7 && g_ptotal == &g_total);
    e2e_finish();
    return 0;
}
