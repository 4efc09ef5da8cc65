/* e2e: parameters and results of every size, calls nested in arguments,
   frames of functions that never run at the same time */
#include "e2e.h"

/* Values the compiler cannot know. */
volatile unsigned char c41 = 41;
volatile signed char cm5 = -5;
volatile unsigned int w0f0f = 0x0F0F;
volatile int wm1000 = -1000;
volatile unsigned long l5678 = 0x12345678ul;
volatile long lm70000 = -70000L;

static unsigned char b_inc(unsigned char a) { return a + 1; }
static signed char b_neg(signed char a) { return -a; }
static unsigned int w_add(unsigned int a, unsigned int b) { return a + b; }
static int w_mix(unsigned char a, int b, unsigned char c) { return b - a + c; }
static unsigned long l_join(unsigned int hi, unsigned int lo) { return ((unsigned long)hi << 16) | lo; }
static long l_sub(long a, long b) { return a - b; }
static unsigned char b_last(unsigned long a, unsigned char b) { return (unsigned char)a + b; }
static unsigned int w_first(unsigned char a) { return a; }

/* Frames: these two are never active together, so their autos may share
   memory; each must still see its own values. */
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
    unsigned int w;
    long l;

    CHECK(1, b_inc(c41) == 42);
    CHECK(2, b_neg(cm5) == 5);
    w = w_add(0x1234, w0f0f);
    CHECK(3, w == 0x2143);
    CHECK(4, w_mix(3, wm1000, 250) == -753);
    CHECK(5, l_join(0xDEAD, 0xBEEF) == 0xDEADBEEFul);
    l = l_sub(lm70000, 5);
    CHECK(6, l == -70005L);
    CHECK(7, b_last(l5678, 2) == 0x7A);
    CHECK(8, w_first(c41) == 41);
    /* Calls inside the arguments of calls. */
    CHECK(9, w_add(w_add(1, 2), w_add(3, 4)) == 10);
    CHECK(10, l_sub(l_join(1, 0), l_join(0, w_add(1, 1))) == 0xFFFEl);
    CHECK(11, both(5) == 16 + 24);
    CHECK(12, leaf_a(both(1)) == 61);
    e2e_finish();
    return 0;
}
