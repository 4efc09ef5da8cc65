/* e2e: families=qel12 chip=QL12E25 runs=always
   A statement split into parts by the code generator once the flow rounds
   have put the known value of l1 in: the temporary that holds the
   difference must get frame memory (it was once left without an address,
   and the assembler found its name undefined). */
#include "e2e.h"

unsigned char a0[2] = {1, 2};
int g1 = 2;
int g2 = 5;

void main(void)
{
    int l1 = -32767;
    int l2 = 7;

    if ((int)((unsigned int)l1 - (unsigned int)(int)((unsigned int)a0[1] == (unsigned int)g1)))
        a0[1] |= 57;
    CHECK(1, a0[1] == 59);
    /* The same shape, the comparison false and the difference zero. */
    if ((int)((unsigned int)l2 - (unsigned int)(int)((unsigned int)a0[0] != (unsigned int)g2) - 6u))
        a0[0] |= 8;
    CHECK(2, a0[0] == 1);
    e2e_finish();
}
