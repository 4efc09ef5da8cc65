/* Runs the hand-written interrupt counter: the test raises interrupts at
   every point of a loop whose sum and flags the handler must keep. */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;
volatile unsigned int ticks;
unsigned int sum;

int main(void)
{
    unsigned int i;
    ticks = 0;
    sum = 0;
    INTCON |= 0x80;
    for (i = 0; i < 3000; i++)
        sum += i ^ 0x5A;
    INTCON &= 0x7F;
    CHECK(1, sum == 0xB304);
    CHECK(2, ticks == 40);
    e2e_finish();
    return 0;
}
