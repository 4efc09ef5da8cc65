/* e2e: runs=always families=qel14,qel14e structures chosen by a
   conditional expression as values and as the object a pointer or a member
   access reaches, returned by calls through a table of function pointers
   (nested as arguments, a member of the result read) and stored through a
   pointer chosen at run time */
#include "e2e.h"
struct v3 { int x, y; signed char z; };
static struct v3 a = { 1, 2, 3 }, b = { -4, -5, -6 };
static struct v3 add(struct v3 p, struct v3 q) { p.x += q.x; p.y += q.y; p.z += q.z; return p; }
static struct v3 neg(struct v3 p, struct v3 q) { (void)q; p.x = -p.x; p.y = -p.y; p.z = -p.z; return p; }
static struct v3 (*const vops[2])(struct v3, struct v3) = { add, neg };
static volatile unsigned char k = 1;
int main(void)
{
    struct v3 r, *pr;
    r = k ? a : b;
    CHECK(1, r.x == 1 && r.z == 3);
    r = (k - 1) ? a : b;
    CHECK(2, r.x == -4 && r.y == -5 && r.z == -6);
    r = vops[0](a, b);
    CHECK(3, r.x == -3 && r.y == -3 && r.z == -3);
    r = vops[k](r, a);
    CHECK(4, r.x == 3 && r.y == 3 && r.z == 3);
    CHECK(5, vops[0](a, vops[1](a, b)).x == 0 && vops[k](b, a).z == 6);
    pr = k ? &a : &b;
    *pr = add(*pr, *pr);
    CHECK(6, a.x == 2 && a.y == 4 && a.z == 6);
    (k ? &a : &b)->y = 100;
    (*(k ? &b : &a)).z = 77;
    CHECK(7, a.y == 100 && b.z == 77);
    e2e_finish();
    return 0;
}
