/* e2e: families=qel12 runs=always
   A comparison of two words that a Qel12 chip's eight btemp bytes only just
   hold (a word read through a run-time routine's index, a difference of a
   byte and a bit-field), after a statement whose code used a btemp byte
   (random-program seed 1210). The byte chosen for the comparison leaned to
   the one already used, which left no word for an operand: the statement
   was found covered, then met 712 when it was emitted. */
#include "e2e.h"

signed char g1 = 2;
unsigned int a0[2] = {7, 44962};
struct B { unsigned b0 : 4; } bf;
const int ct1[5] = {31754, 0, 25405, 16384, 4};

static unsigned int f1(unsigned int x0)
{
    a0[1] += 4u;
    return (int)((unsigned int)g1 - (unsigned int)bf.b0) > (int)(x0 ^ ct1[(unsigned char)a0[0] % 5u]);
}

void main(void)
{
    bf.b0 = 3;
    CHECK(1, f1(25405u) == 0);            /* -1 > 0 */
    CHECK(2, f1(25405u ^ 0x8000u) == 1);  /* -1 > -32768 */
    bf.b0 = 0;
    CHECK(3, f1(25400u) == 0);            /* 2 > 5 */
    CHECK(4, f1(25404u) == 1);            /* 2 > 1 */
    a0[0] = 9;                            /* ct1[4] */
    CHECK(5, f1(7u) == 0);                /* 2 > 3 */
    CHECK(6, a0[1] == 44982u);
    e2e_finish();
}
