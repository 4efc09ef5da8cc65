/* e2e: runs=always families=qel14,qel14e
   Structures passed by value to and returned from functions called
   through a const table of function pointers and through a pointer
   parameter: nested boxes grown, results passed straight on as arguments.
   (Qel12 has no room for main's structures.) */
#include "e2e.h"

struct v2 { int x, y; };
struct box { struct v2 lo, hi; unsigned char tag; };
typedef struct v2 (*binop)(struct v2, struct v2);

static struct v2 add(struct v2 a, struct v2 b) { a.x += b.x; a.y += b.y; return a; }
static struct v2 sub(struct v2 a, struct v2 b) { struct v2 r; r.x = a.x - b.x; r.y = a.y - b.y; return r; }
static struct v2 mx(struct v2 a, struct v2 b) { return a.x > b.x ? a : b; }

static const binop ops[] = {add, sub, mx};

static struct box grow(struct box b, struct v2 d, binop f)
{
    b.hi = f(b.hi, d);
    b.lo = f(b.lo, d);
    b.tag++;
    return b;
}

static long area(const struct box *b)
{
    struct v2 s = sub(b->hi, b->lo);
    return (long)s.x * s.y;
}

int main(void)
{
    struct box b = {{-2, -3}, {4, 5}, 7}, c;
    struct v2 d = {10, 20}, e;
    unsigned char i;

    CHECK(1, area(&b) == 48);
    c = grow(b, d, ops[0]);
    CHECK(2, c.lo.x == 8 && c.hi.y == 25 && c.tag == 8 && b.tag == 7 && area(&c) == 48);
    c = grow(c, d, sub);
    CHECK(3, c.lo.x == -2 && c.hi.y == 5 && c.tag == 9);
    e = d;
    for (i = 0; i < 3; i++)
        e = ops[i](e, b.hi);
    CHECK(4, e.x == 10 && e.y == 20);
    e = ops[2](b.lo, b.hi);
    CHECK(5, e.x == 4 && e.y == 5);
    b.hi = ops[1](ops[0](b.hi, d), d);
    CHECK(6, b.hi.x == 4 && b.hi.y == 5 && area(&b) == 48);
    e2e_finish();
    return 0;
}
