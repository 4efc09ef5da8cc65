/* e2e: runs=always families=qel14,qel14e error=692 a function that main and
   the interrupt function both call through a pointer: a call through a
   pointer reaches a function by its one entry of the function-pointer
   table, so no copy of it can serve the interrupt level; the build stops
   with a message that names it */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

volatile unsigned char ticks;
unsigned char total;

unsigned char scale(unsigned char x)
{
    unsigned char t = x * 3;
    total += t;
    return t;
}

unsigned char (*volatile hook)(unsigned char) = scale;

void interrupt isr(void)
{
    hook(ticks);
    ticks++;
}

int main(void)
{
    INTCON |= 0x80;
    CHECK(1, hook(5) == 15);
    e2e_finish();
    return 0;
}
