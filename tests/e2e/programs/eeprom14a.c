/* e2e: families=qel14 chip=QL14A22 runs=always data EEPROM on a chip
   whose oscillator calibration register is in a bank of its own, away from
   the EEPROM access registers: the start-up calibrates the oscillator, then
   writes and reads back go through the unlock sequence */
#include "eeprom14.h"

void main(void)
{
    run();
}
