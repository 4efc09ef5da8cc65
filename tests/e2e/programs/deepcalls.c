/* e2e: runs=always families=qel14,qel14e options=--runtime=+stackcall interrupt=500/1013/40
   Call chains deeper than the hardware return stack (two levels on Qel12,
   eight on Qel14, sixteen on Qel14E): the calls that would go deeper return
   through the callee's jump table. Chains 3, 6, 9, 12 and 17 calls deep,
   with byte arguments (which otherwise arrive in W), results of one to four
   bytes, a chain entered from two places, and a constant-table read at the
   deepest level. All of it runs over and over under a train of interrupts
   whose function reads the constant table and calls nothing else: the
   main line leaves it its own level and the table read's. */
#include "e2e.h"

const unsigned char squares[8] = {0, 1, 4, 9, 16, 25, 36, 49};
volatile unsigned char seed = 3;
volatile unsigned char INTCON @ 0x0B;
volatile unsigned char ticks;
volatile unsigned int isrsum;

void interrupt isr(void)
{
    isrsum += squares[ticks & 7];
    ticks++;
}

static unsigned char b17(unsigned char x) { return squares[x & 7]; }
static unsigned char b16(unsigned char x) { return b17(x + 1) + 1; }
static unsigned char b15(unsigned char x) { return b16(x + 1) + 1; }
static unsigned char b14(unsigned char x) { return b15(x + 1) + 1; }
static unsigned char b13(unsigned char x) { return b14(x + 1) + 1; }
static unsigned char b12(unsigned char x) { return b13(x + 1) + 1; }
static unsigned char b11(unsigned char x) { return b12(x + 1) + 1; }
static unsigned char b10(unsigned char x) { return b11(x + 1) + 1; }
static unsigned char b9(unsigned char x) { return b10(x + 1) + 1; }
static unsigned char b8(unsigned char x) { return b9(x + 1) + 1; }
static unsigned char b7(unsigned char x) { return b8(x + 1) + 1; }
static unsigned char b6(unsigned char x) { return b7(x + 1) + 1; }
static unsigned char b5(unsigned char x) { return b6(x + 1) + 1; }
static unsigned char b4(unsigned char x) { return b5(x + 1) + 1; }
static unsigned char b3(unsigned char x) { return b4(x + 1) + 1; }
static unsigned char b2(unsigned char x) { return b3(x + 1) + 1; }
static unsigned char b1(unsigned char x) { return b2(x + 1) + 1; }
static long l12(unsigned char x, long v) { return v * x + squares[x & 7]; }
static long l11(unsigned char x, long v) { return l12(x, v + 11) - 1; }
static long l10(unsigned char x, long v) { return l11(x, v + 10) - 1; }
static long l9(unsigned char x, long v) { return l10(x, v + 9) - 1; }
static long l8(unsigned char x, long v) { return l9(x, v + 8) - 1; }
static long l7(unsigned char x, long v) { return l8(x, v + 7) - 1; }
static long l6(unsigned char x, long v) { return l7(x, v + 6) - 1; }
static long l5(unsigned char x, long v) { return l6(x, v + 5) - 1; }
static long l4(unsigned char x, long v) { return l5(x, v + 4) - 1; }
static long l3(unsigned char x, long v) { return l4(x, v + 3) - 1; }
static long l2(unsigned char x, long v) { return l3(x, v + 2) - 1; }
static long l1(unsigned char x, long v) { return l2(x, v + 1) - 1; }
static int w9(int v) { return v << 1; }
static int w8(int v) { return w9(v - 8) + 3; }
static int w7(int v) { return w8(v - 7) + 3; }
static int w6(int v) { return w7(v - 6) + 3; }
static int w5(int v) { return w6(v - 5) + 3; }
static int w4(int v) { return w5(v - 4) + 3; }
static int w3(int v) { return w4(v - 3) + 3; }
static int w2(int v) { return w3(v - 2) + 3; }
static int w1(int v) { return w2(v - 1) + 3; }
static unsigned char c6(unsigned char x) { return x ^ 0x5a; }
static unsigned char c5(unsigned char x) { return c6(x) + 5; }
static unsigned char c4(unsigned char x) { return c5(x) + 4; }
static unsigned char c3(unsigned char x) { return c4(x) + 3; }
static unsigned char c2(unsigned char x) { return c3(x) + 2; }
static unsigned char c1(unsigned char x) { return c2(x) + 1; }
static unsigned char out3;
static void v3(unsigned char x) { out3 = x; }
static void v2(unsigned char x) { v3(x + seed); }
static void v1(unsigned char x) { v2(x * 2); }

int main(void)
{
    unsigned char x = seed;
    unsigned int expect = 0;

    INTCON |= 0x80;
    do {
        v1(x);
        CHECK(1, out3 == 9);
        CHECK(2, b1(x) == (unsigned char)(squares[(3 + 16) & 7] + 16));
        CHECK(3, c1(x) == (unsigned char)((3 ^ 0x5a) + 15));
        CHECK(4, c3(x) == (unsigned char)((3 ^ 0x5a) + 12));
        CHECK(5, w1(1000) == (1000 - 36) * 2 + 24);
        CHECK(6, l1(x, 100000L) == (100000L + 66) * 3 + 9 - 11);
        CHECK(7, b1(b1(x)) == b1(squares[3] + 16));
    } while (ticks < 40);
    INTCON &= 0x7F;
    for (x = 0; x < 40; x++)
        expect += squares[x & 7];
    CHECK(8, isrsum == expect);
    e2e_finish();
    return 0;
}
