/* e2e: runs=always families=qel14,qel14e interrupt=900/2131/60 cycles=6000000
   the interrupt function uses the same run-time routines as main (variable
   shifts, multiply, divide) and stores through a pointer it steps, while
   main keeps checking its own results: the routines' parameters and
   temporaries of the two levels stay apart */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

struct slot {
    unsigned char tag;
    unsigned int val;
};
struct slot slots[4];
struct slot *volatile wp = slots;
volatile unsigned char ticks;
volatile unsigned char sh = 3;
long acc[2];

void interrupt isr(void)
{
    unsigned char j = ticks & 1;
    unsigned int v = (0xF000u >> sh) >> (ticks & 3);

    if (wp == &slots[3])
        wp = slots;
    (++wp)->val = v * (ticks | 1) / 3;
    acc[j++] |= 1L << (ticks & 31);
    ticks++;
}

volatile unsigned int a = 0xC350;
volatile unsigned char n = 5;
volatile int m = -1234;

int main(void)
{
    unsigned int round, bad = 0;
    unsigned int r;
    long q;

    INTCON |= 0x80;
    for (round = 0; round < 3000 && ticks < 50; round++) {
        r = (a >> n) >> (n - 3);           /* 0xC350 >> 7 */
        if (r != 0x186)
            bad |= 1;
        q = (long)m * m / n;               /* 1522756 / 5 */
        if (q != 304551L)
            bad |= 2;
        if ((m >> n) != -39 || (m << 2) != -4936)
            bad |= 4;
    }
    CHECK(1, bad == 0);
    CHECK(2, ticks >= 50);
    CHECK(3, acc[0] != 0 && acc[1] != 0 && (acc[0] & acc[1]) == 0);
    CHECK(4, wp >= &slots[1] && wp <= &slots[3] && slots[1].val != 0);
    e2e_finish();
    return 0;
}
