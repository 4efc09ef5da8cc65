/* e2e: runs=always families=qel14,qel14e interrupt=3000 a routine called by main and by
   the interrupt function runs at both levels, each with its own parameters
   and autos */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

volatile unsigned char ticks;
volatile unsigned int isr_sum;
volatile unsigned char interrupted;

unsigned int mix(unsigned char a, unsigned int b)
{
    unsigned int t;
    t = b + a;
    t ^= (unsigned int)a << 4;
    return t + 1;
}

void interrupt isr(void)
{
    ticks++;
    isr_sum = mix(ticks, 0x1000);
}

int main(void)
{
    unsigned int acc = 0, expect = 0;
    unsigned int spins = 0;
    unsigned char i;

    INTCON |= 0x80;
    while (ticks == 0 && spins != 20000u) {
        for (i = 0; i < 5; i++) {
            acc = mix(i, acc);
            expect = ((expect + i) ^ ((unsigned int)i << 4)) + 1;
        }
        spins++;
    }
    CHECK(1, ticks == 1);
    CHECK(2, isr_sum == ((0x1001u ^ 0x10u) + 1));
    CHECK(3, spins > 2 && spins != 20000u);
    CHECK(4, acc == expect);
    e2e_finish();
    return 0;
}
