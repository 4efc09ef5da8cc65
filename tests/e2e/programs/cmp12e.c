/* e2e: families=qel12 chip=QL12E25 runs=always
   Signed two-byte comparisons on a Qel12 chip with four btemp bytes (the
   random-program tester's seed 58): with the operands in btemp there was
   no byte left to flip the sign bits in, and the unsigned comparison
   served instead (~4 >= 205 held). */
#include "e2e.h"

unsigned char g0 = 4, g2 = 205;
signed char g3 = 72;
volatile unsigned char g1 = 66;
unsigned int a0[3] = {6855, 3, 0};
int neg = -300;

static signed char f1(int x0, unsigned int x1)
{
    return g3 + (signed char)x0 + (signed char)x1;
}

void main(void)
{
    unsigned char l0 = 254;
    if (~(int)g0 >= (int)g2)
        g1 = f1((int)g2 - (int)l0, a0[1] << 10);
    CHECK(1, g1 == 66);
    if (~(int)g0 < (int)g2)
        g1 = 1;
    CHECK(2, g1 == 1);
    if (neg > (int)g2 - (int)l0)
        g1 = 2;
    CHECK(3, g1 == 1);
    e2e_finish();
}
