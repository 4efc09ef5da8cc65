/* e2e: runs=always the Qel12-sized part of structptr.c: a structure
   returned by value stored through a pointer, from a call by name that
   reads the object itself and from a call through a function pointer */
#include "e2e.h"

struct b5 { int x, y; signed char z; };

static struct b5 g5;

static struct b5 step5(struct b5 p) { p.x += 2; p.y--; p.z = -p.z; return p; }
static struct b5 (*fp5)(struct b5) = step5;

int main(void)
{
    struct b5 *p = &g5;

    g5.x = 40;
    g5.y = 0;
    g5.z = 5;
    *p = step5(*p);
    CHECK(1, g5.x == 42 && g5.y == -1 && g5.z == -5);
    *p = fp5(g5);
    CHECK(2, g5.x == 44 && g5.y == -2 && g5.z == 5);
    e2e_finish();
    return 0;
}
