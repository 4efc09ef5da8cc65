/* e2e: runs=always watchdog=1 the configuration word leaves the watchdog
   on: a loop that clears it with CLRWDT runs far past its period, then a
   loop that does not is cut short by a time-out reset, which the program
   sees in nTO when it starts again */
#include <qel.h>
#include "e2e.h"

__CONFIG(WDTEN & XT);

persistent unsigned char phase;     /* kept over the reset */
volatile unsigned int spins;

void main(void)
{
    unsigned char round;
    if (!nTO) {                     /* started again by the time-out */
        CHECK(1, phase == 2);       /* not during the loop that clears it */
        e2e_finish();
    }
    phase = 1;
    for (round = 0; round < 16; round++) {
        CLRWDT();
        for (spins = 0; spins < 150; spins++)
            ;
    }
    phase = 2;
    for (round = 0; round < 16; round++)
        for (spins = 0; spins < 150; spins++)
            ;
    CHECK(2, 0);                    /* the watchdog never fired */
    e2e_finish();
}
