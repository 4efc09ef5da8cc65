/* e2e: runs=always calls inside the arguments of calls and results kept across calls:
   an argument already stored in the callee's parameter area, or the result
   of a call, must survive a later call of the same function or of one that
   shares its frame memory */
#include "e2e.h"

static unsigned int w_add(unsigned int a, unsigned int b) { return a + b; }
static unsigned long l_join(unsigned int hi, unsigned int lo) { return ((unsigned long)hi << 16) | lo; }
static long l_sub(long a, long b) { return a - b; }
static unsigned char b_inc(unsigned char a) { return a + 1; }

/* These two are never active together, so their frames may share memory. */
static unsigned int leaf_a(unsigned int x)
{
    unsigned int t = x + x + x;
    return t + 1;
}
static unsigned int leaf_b(unsigned int x)
{
    unsigned int t = x + 7;
    return t + t;
}
static unsigned int both(unsigned int x) { return leaf_a(x) + leaf_b(x); }

int main(void)
{
    CHECK(1, w_add(w_add(1, 2), w_add(3, 4)) == 10);
    CHECK(2, l_sub(l_join(1, 0), l_join(0, w_add(1, 1))) == 0xFFFEl);
    CHECK(3, b_inc(b_inc(1) + b_inc(2)) == 6);
    CHECK(4, both(5) == 16 + 24);
    CHECK(5, leaf_a(both(1)) == 61);
    e2e_finish();
    return 0;
}
