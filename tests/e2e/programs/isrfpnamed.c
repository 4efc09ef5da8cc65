/* e2e: runs=always families=qel14,qel14e error=692 a filter step that main
   and the interrupt function both call by name, and that the interrupt
   function also calls through a hook: the copy made for the interrupt level
   serves only the calls by name, while the hook's call reaches the one
   entry of the function-pointer table with the interrupt level's
   arguments; the build stops with a message that names it */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

volatile unsigned char ticks, bad;

static int step(int x)
{
    int y = x * 3;
    return y + 1;
}

static int (*hook)(int) = step;

void interrupt isr(void)
{
    unsigned char s = ticks;
    if (hook(s) != 3 * s + 1 || step(s) != 3 * s + 1)
        bad++;
    ticks++;
}

void main(void)
{
    unsigned int k;
    INTCON |= 0x80;
    for (k = 0; k < 500; k++)
        CHECK(1, step((int)k) == 3 * (int)k + 1 && hook(2) == 7);
    CHECK(2, bad == 0);
    e2e_finish();
}
