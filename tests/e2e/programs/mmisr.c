/* e2e: runs=always families=qel14,qel14e interrupt=3000/1777/5
   with=parts/mmisr_a.c an interrupt function in another module than main
   that changes this module's objects and calls a function that main calls
   too (a copy of it for the interrupt level) */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;
volatile unsigned char ticks;
volatile unsigned int total;
unsigned int mix(unsigned int a, unsigned char b);

int main(void)
{
    unsigned int spins = 0, acc = 0;

    INTCON |= 0x80;
    while (ticks < 5) {
        acc = mix(acc, 1);
        if (++spins == 60000u)
            break;
    }
    CHECK(1, ticks == 5);
    CHECK(2, total == 3 * (1 + 2 + 3 + 4 + 5));
    CHECK(3, acc == spins);
    e2e_finish();
    return 0;
}
