/* e2e: runs=always families=qel14,qel14e interrupt=700/1201/100 cycles=6000000
   the interrupt-level pragma on one function leaves the others as they
   were: a function that main and the interrupt function both call, and
   the multiply routine it calls, still get a copy for the interrupt level,
   though the call graph's walk meets them after the declared function (it
   carried the declared levels on to them, and the interrupt landed in
   main's multiply to overwrite its operands) */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

volatile unsigned int n_isr;
volatile unsigned char isr_bad;

#pragma interrupt_level 1
unsigned char twice(unsigned char v)
{
    return v + v;
}

unsigned int mix(unsigned int a, unsigned char s)
{
    unsigned int t[4];
    unsigned char i;
    for (i = 0; i < 4; i++)
        t[i] = a + i * s;
    return t[0] ^ t[1] ^ t[2] ^ t[3];
}

void interrupt isr(void)
{
    unsigned int k = n_isr;
    if (twice((unsigned char)k) != (unsigned char)(k + k))
        isr_bad = 1;
    if (mix(k, 3) != (k ^ (k + 3) ^ (k + 6) ^ (k + 9)))
        isr_bad = 1;
    n_isr = k + 1;
}

int main(void)
{
    unsigned int j;
    unsigned char bad = 0;

    INTCON |= 0x80;
    for (j = 0; j < 3000 && n_isr < 100; j++) {
        if (mix(j, 5) != (j ^ (j + 5) ^ (j + 10) ^ (j + 15)))
            bad |= 1;
        INTCON &= 0x7F;
        if (twice((unsigned char)j) != (unsigned char)(j + j))
            bad |= 2;
        INTCON |= 0x80;
    }
    INTCON &= 0x7F;
    CHECK(1, (bad & 1) == 0);
    CHECK(2, (bad & 2) == 0);
    CHECK(3, isr_bad == 0);
    CHECK(4, n_isr == 100);
    e2e_finish();
    return 0;
}
