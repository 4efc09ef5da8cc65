/* e2e: runs=always families=qel14,qel14e error=3590
   in-line assembly that defines a byte in a psect of its own, in a
   function that main and the interrupt function both call: the interrupt
   level's copy would make the byte twice (two counters where the program
   has one), so the build stops */
#include "e2e.h"

unsigned char bump(void)
{
    volatile unsigned char r = 0;
#asm
	psect	bumpdata,global,class=COMMON,space=1
bump_count:
	ds	1
	psect	text_bump,local,class=CODE,delta=2
#endasm
    return r;
}

void interrupt isr(void)
{
    bump();
}

int main(void)
{
    CHECK(1, bump() == 0);
    e2e_finish();
    return 0;
}
