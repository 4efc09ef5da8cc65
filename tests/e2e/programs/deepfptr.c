/* e2e: runs=always families=qel14,qel14e options=--runtime=+stackcall
   Calls through function pointers inside call chains deeper than the
   hardware return stack (eight levels on Qel14, sixteen on Qel14E): the
   functions a pointer may reach return through the jump table they share,
   and their callers store the return index in the targets' common parameter
   area and jump through the function-pointer table. A chain 18 calls deep
   with pointer calls at its top, through a const table in its middle and at
   its bottom, whose last function reads a const table; a target that is
   also called by name; and results of two to four bytes from targets that
   call the chain again. */
#include "e2e.h"

typedef unsigned char u8;
typedef u8 (*step_fn)(u8);

const u8 squares[8] = {0, 1, 4, 9, 16, 25, 36, 49};
volatile u8 seed = 3;
volatile u8 pick = 1;

static step_fn low_step;     /* the bottom of the chain: s18 or a18 */
static step_fn top_step;     /* its top: s2 or a2 */

static u8 s18(u8 x) { return squares[x & 7]; }
static u8 a18(u8 x) { return x ^ 0x40; }
static u8 s17(u8 x) { return low_step(x + 1) + 1; }
static u8 s16(u8 x) { return s17(x + 1) + 1; }
static u8 s15(u8 x) { return s16(x + 1) + 1; }
static u8 s14(u8 x) { return s15(x + 1) + 1; }
static u8 s13(u8 x) { return s14(x + 1) + 1; }
static u8 s12(u8 x) { return s13(x + 1) + 1; }
static u8 s11(u8 x) { return s12(x + 1) + 1; }
static u8 s10(u8 x) { return s11(x + 1) + 1; }
static u8 m10(u8 x) { return s11(x + 2) + 2; }
static const step_fn middle[2] = {s10, m10};
static u8 s9(u8 x) { return middle[x & 1](x + 1) + 1; }
static u8 s8(u8 x) { return s9(x + 1) + 1; }
static u8 s7(u8 x) { return s8(x + 1) + 1; }
static u8 s6(u8 x) { return s7(x + 1) + 1; }
static u8 s5(u8 x) { return s6(x + 1) + 1; }
static u8 s4(u8 x) { return s5(x + 1) + 1; }
static u8 s3(u8 x) { return s4(x + 1) + 1; }
static u8 s2(u8 x) { return s3(x + 1) + 1; }
static u8 a2(u8 x) { return x + 200; }
static u8 s1(u8 x) { return top_step(x + 1) + 1; }

/* s1(x) with s18 (a square) or a18 at the bottom: s1..s9 and s11..s17 add
   one to the argument on the way down and one to the result on the way up,
   s10 does the same, m10 (taken for odd x) adds two each way. */
static u8 chain(u8 x, u8 square)
{
    u8 arg = x + 17, add = 17;
    if (x & 1) {
        arg++;
        add++;
    }
    return (u8)((square ? squares[arg & 7] : (u8)(arg ^ 0x40)) + add);
}

/* Wider results through pointers; one target of each pointer calls the
   whole chain below it (s3), which makes them all return through the
   shared table. */
typedef unsigned int (*wide_fn)(u8);
typedef short long (*tri_fn)(u8);
typedef long (*long_fn)(u8, long);
static unsigned int w3(u8 x) { return x * 300u + s3(x); }
static unsigned int w3b(u8 x) { return x * 7u; }
static short long t3(u8 x) { return (short long)x * 70000 + s3(x); }
static short long t3b(u8 x) { return -(short long)x; }
static long l3(u8 x, long v) { return v * x + squares[x & 7]; }
static long l3b(u8 x, long v) { return v - x - s3(x); }
static const wide_fn wides[2] = {w3, w3b};
static const tri_fn tris[2] = {t3, t3b};
static const long_fn longs[2] = {l3, l3b};
static unsigned int w2(u8 x) { return wides[pick](x) + 2; }
static short long t2(u8 x) { return tris[pick](x) - 2; }
static long l2(u8 x, long v) { return longs[pick](x, v + 2) * 2; }
static unsigned int w1(u8 x) { return w2(x + 1) + 1; }
static short long t1(u8 x) { return t2(x + 1) + 1; }
static long l1(u8 x, long v) { return l2(x + 1, v + 1) + 1; }

/* A target of the pointer at the bottom, called by name. */
static u8 direct(void) { return s17(seed) + a18(seed); }

int main(void)
{
    u8 x = seed, k;

    low_step = s18;
    top_step = pick ? s2 : a2;
    CHECK(1, s1(x) == chain(x, 1));
    CHECK(2, s1(x + 1) == chain(x + 1, 1));
    CHECK(3, s2(x) == (u8)(chain(x - 1, 1) - 1));
    low_step = a18;
    CHECK(4, s1(x) == chain(x, 0));
    top_step = a2;
    CHECK(5, s1(x) == (u8)(x + 1 + 200 + 1));
    CHECK(6, top_step(x) == (u8)(x + 200));
    low_step = s18;
    CHECK(7, direct() == (u8)(squares[(x + 1) & 7] + 1 + (x ^ 0x40)));
    CHECK(8, middle[0](x) == (u8)(squares[x & 7] + 8));

    k = s3(x + 1);
    CHECK(9, k == (u8)(chain(x - 1, 1) - 2));
    CHECK(10, w1(x) == (x + 1) * 7u + 3);
    CHECK(11, t1(x) == -(short long)(x + 1) - 1);
    CHECK(12, l1(x, 100000L) == (100003L - (x + 1) - k) * 2 + 1);
    pick = 0;
    CHECK(13, w1(x) == (x + 1) * 300u + k + 3);
    CHECK(14, t1(x) == (short long)(x + 1) * 70000 + k - 1);
    CHECK(15, l1(x, 100000L) == (100003L * (x + 1) + squares[(x + 1) & 7]) * 2 + 1);
    e2e_finish();
    return 0;
}
