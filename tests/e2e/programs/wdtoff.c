/* e2e: runs=always the configuration word, set with the chip header's
   names, turns the watchdog off: loops far longer than its period run to
   their end without clrwdt and the chip was never reset by a time-out */
#include <qel.h>
#include "e2e.h"

__CONFIG(WDTDIS & XT & UNPROTECT);
__IDLOC(1F3A);

volatile unsigned int spins;

void main(void)
{
    unsigned char round;
    CHECK(1, nTO);
    for (round = 0; round < 8; round++)
        for (spins = 0; spins < 1000; spins++)
            ;
    CHECK(2, nTO);
    e2e_finish();
}
