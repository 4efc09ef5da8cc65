/* e2e: runs=always families=qel14,qel14e
   with=parts/mmcall_a.c,parts/mmcall_b.c function pointers across modules
   (call chains three deep, more than the Qel12 stack holds): functions of
   this module passed to another and called back, a module whose functions
   are reached only through a const table of pointers, a pointer set in one
   module and called in another, a function pointer returned from another
   module; statics of this module named like globals of a later one */
#include "mmcall.h"
#include "e2e.h"

static unsigned int sunk;
static unsigned char calls;

/* named like globals of mmcall_b.c, a later module */
static unsigned char counter(void) { return ++calls; }
static unsigned char step(unsigned char x) { return x + 1; }

static unsigned char mul(unsigned char a, unsigned char b) { calls++; return a * b; }
static unsigned char lo(unsigned char a, unsigned char b) { return a < b ? a : b; }
static void sink(unsigned int v) { sunk += v; }
static long inc(long x) { return x + 100000L; }

static const unsigned char vals[] = {3, 9, 2, 7};
static const unsigned int words[] = {1000, 2000, 30000};

int main(void)
{
    op_fn f;

    CHECK(1, apply(mul, 6, 7) == 42 && calls == 1);
    CHECK(2, fold(vals, 4, lo) == 2 && fold(vals, 4, mul) == 122);
    each(words, 3, sink);
    CHECK(3, sunk == 33000u);
    CHECK(4, twice(inc, -150000L) == 50000L);
    CHECK(5, dispatch('+', 200, 100) == 44 && dispatch('-', 5, 9) == 252);
    CHECK(6, dispatch('M', 17, 90) == 90 && dispatch('^', 0xF0, 0x3C) == 0xCC && dispatch('?', 1, 1) == 0xEE);
    set_current(1);
    CHECK(7, current(10, 3) == 7);
    set_current(3);
    CHECK(8, apply(current, 0x0F, 0xFF) == 0xF0);
    f = pick(2);
    CHECK(9, f(4, 5) == 5 && pick(4)(1, 2) == 3);
    CHECK(10, apply(handlers[0].op, 1, 2) == 3);
    CHECK(11, twice(lops[0], 12345L) == 12345L);
    CHECK(12, twice(lops[1], 10L) == 55L);   /* counter of mmcall_b.c is 5 by now */
    CHECK(13, counter() == 5 && step(7) == 8);
    CHECK(14, b_counter() == 5 && b_step(7) == 9);
    e2e_finish();
    return 0;
}
