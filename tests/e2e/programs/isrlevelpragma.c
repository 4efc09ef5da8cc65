/* e2e: runs=always families=qel14,qel14e interrupt=700/1201/100 cycles=6000000
   a function that the interrupt-level pragma names for both levels, so that
   main and the interrupt function call its one copy (main with interrupts
   off around the call): its frame stays where the interrupt level put it,
   clear of the frames of main's other functions, whose autos an interrupt
   that calls it while main is inside one of them leaves as they were */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

volatile unsigned int n_isr;
volatile unsigned char isr_bad;

#pragma interrupt_level 1
unsigned int shared(unsigned int a, unsigned char b)
{
    unsigned int t[3];
    t[0] = a;
    t[1] = a + b;
    t[2] = t[1] + t[0];
    return t[2] ^ b;
}

unsigned int other(unsigned int a)
{
    unsigned int loc[4];
    unsigned char i;
    for (i = 0; i < 4; i++)
        loc[i] = a + i;
    return loc[0] + loc[1] + loc[2] + loc[3];
}

void interrupt isr(void)
{
    unsigned int k = n_isr;
    if (shared(k, 3) != ((k + k + 3) ^ 3))
        isr_bad = 1;
    n_isr = k + 1;
}

int main(void)
{
    unsigned int j, r, o;
    unsigned char bad = 0;

    INTCON |= 0x80;
    for (j = 0; j < 3000 && n_isr < 100; j++) {
        o = other(j);
        INTCON &= 0x7F;
        r = shared(j, 5);
        INTCON |= 0x80;
        if (r != ((j + j + 5) ^ 5))
            bad |= 1;
        if (o != 4 * j + 6 || other(j + 1) != 4 * j + 10)
            bad |= 2;
    }
    INTCON &= 0x7F;
    CHECK(1, (bad & 1) == 0);
    CHECK(2, (bad & 2) == 0);
    CHECK(3, isr_bad == 0);
    CHECK(4, n_isr == 100);
    e2e_finish();
    return 0;
}
