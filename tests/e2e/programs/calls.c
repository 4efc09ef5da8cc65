/* e2e: runs=always parameters and results of every size */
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
/* Three and more wide parameters, from constants, objects and sums. */
static int w_three(int a, int b, int c) { return a * 3 + b * 5 + c; }
static long l_three(long a, long b, long c) { return a - b + c; }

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
    CHECK(9, w_three(1, 2, 3) == 16);
    CHECK(10, w_three(wm1000, (int)w0f0f, 0) == -3000 + 0x4B4B);
    CHECK(11, w_three(wm1000 + 1, 0, wm1000 - 1) == -2997 - 1001);
    CHECK(12, l_three(lm70000, 5, 0) == -70005L && l_three(0, lm70000, (long)l5678) == 0x12345678L + 70000L);
    e2e_finish();
    return 0;
}
