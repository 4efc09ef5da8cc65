/* e2e: runs=always families=qel14,qel14e interrupt=2000 an interrupt raised by the
   simulator 2000 cycles into main runs the interrupt function, which
   changes state that main sees */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

volatile unsigned char ticks;
volatile unsigned int seen;
volatile unsigned char before;

void interrupt isr(void)
{
    unsigned char t;
    t = ticks;
    ticks = t + 1;
    seen += 0x101;
}

int main(void)
{
    unsigned int spins = 0;
    unsigned long work = 0;

    before = ticks;
    INTCON |= 0x80;
    while (ticks == 0) {
        spins++;
        work += spins;          /* busy state the interrupt must preserve */
        if (spins == 60000u)
            break;
    }
    CHECK(1, before == 0);
    CHECK(2, ticks == 1 && seen == 0x101);
    CHECK(3, spins != 60000u && spins > 10);
    CHECK(4, work == (unsigned long)spins * (spins + 1) / 2);
    CHECK(5, (INTCON & 0x80) != 0);
    e2e_finish();
    return 0;
}
