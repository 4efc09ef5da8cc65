/* e2e: runs=always families=qel12 options=--runtime=+stackcall
   Call chains deeper than the two return-stack levels of a Qel12 chip: the
   calls that would go deeper return through the callee's jump table. Chains
   3, 6 and 12 calls deep, with byte arguments, results of one to four
   bytes, a chain entered from two places, calls through function pointers
   in the chain (whose targets return through the jump table they share),
   and a constant-table read at the deepest level. */
#include "e2e.h"

const unsigned char squares[8] = {0, 1, 4, 9, 16, 25, 36, 49};
volatile unsigned char seed = 3;

static unsigned char b12(unsigned char x) { return squares[x & 7]; }
static unsigned char b11(unsigned char x) { return b12(x + 1) + 1; }
static unsigned char b10(unsigned char x) { return b11(x + 1) + 1; }
static unsigned char b9(unsigned char x) { return b10(x + 1) + 1; }
static unsigned char b8(unsigned char x) { return b9(x + 1) + 1; }
static unsigned char b7(unsigned char x) { return b8(x + 1) + 1; }
static unsigned char c7(unsigned char x) { return x + 100; }
static unsigned char (*step7)(unsigned char);
static unsigned char b6(unsigned char x) { return step7(x + 1) + 1; }
static unsigned char b5(unsigned char x) { return b6(x + 1) + 1; }
static unsigned char b4(unsigned char x) { return b5(x + 1) + 1; }
static unsigned char b3(unsigned char x) { return b4(x + 1) + 1; }
static unsigned char b2(unsigned char x) { return b3(x + 1) + 1; }
static unsigned char b1(unsigned char x) { return b2(x + 1) + 1; }
static unsigned char c1(unsigned char x) { return x + 50; }
static unsigned char (*const tops[2])(unsigned char) = {b1, c1};
static int w6(unsigned char x) { return x * 100; }
static int w5(unsigned char x) { return w6(x) - 5; }
static int w4(unsigned char x) { return w5(x) - 4; }
static int w3(unsigned char x) { return w4(x) - 3; }
static int w2(unsigned char x) { return w3(x) - 2; }
static int w1(unsigned char x) { return w2(x) - 1; }
static long l3(unsigned char x) { return 70000L * x; }
static long l2(unsigned char x) { return l3(x) + 1; }
static long l1(unsigned char x) { return l2(x) << 1; }
static short long t3(unsigned char x) { return (short long)x * -1000; }
static short long t2(unsigned char x) { return t3(x) - 2; }
static short long (*tri)(unsigned char) = t2;
static short long t1(unsigned char x) { return tri(x) * 2; }

int main(void)
{
    unsigned char x = seed;
    step7 = b7;
    CHECK(1, b1(x) == (unsigned char)(squares[(3 + 11) & 7] + 11));
    CHECK(2, b6(x) == (unsigned char)(squares[(3 + 6) & 7] + 6));
    CHECK(3, w1(x) == 300 - 15);
    CHECK(4, l1(x) == (210000L + 1) * 2);
    CHECK(5, b1(b1(x)) == (unsigned char)(squares[(b1(x) + 11) & 7] + 11));
    CHECK(6, b7(x) == (unsigned char)(squares[(3 + 5) & 7] + 5));
    CHECK(7, tops[x & 1](x) == 53);
    CHECK(8, tops[0](x + 1) == (unsigned char)(squares[(4 + 11) & 7] + 11));
    step7 = c7;
    CHECK(9, b1(x) == (unsigned char)(3 + 6 + 100 + 6));
    CHECK(10, t1(x) == -6004);
    e2e_finish();
    return 0;
}
