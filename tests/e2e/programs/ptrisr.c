/* e2e: runs=always families=qel14,qel14e interrupt=1500/97/60 cycles=2000000 the
   interrupt function walks an array through a pointer while main does the
   same with its own pointer: the interrupts land at every point of main's
   loop, so the indirect-address register must be saved and restored around
   each of them; the checks wait for the last of the 60 interrupts, which
   wrote isrbuf[3] and isrbuf[4], wherever main's loop happened to stop */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

unsigned char table[6] = {3, 5, 7, 11, 13, 17};
unsigned char isrbuf[5];
volatile unsigned char ticks;
volatile unsigned char isrsum;

void interrupt isr(void)
{
    unsigned char *p;

    p = isrbuf + (ticks & 3);
    *p = ticks;
    p[1] = ticks + 1;
    isrsum = isrbuf[0] + 1;
    ticks++;
}

int main(void)
{
    unsigned char *q;
    unsigned char n, sum, bad;
    unsigned int rounds;

    bad = 0;
    rounds = 0;
    INTCON |= 0x80;
    while (ticks < 55) {
        q = table;
        sum = 0;
        for (n = 0; n < 6; n++)
            sum += *q++;
        if (sum != 56)
            bad++;
        rounds++;
        if (rounds == 30000u)
            break;
    }
    while (ticks < 60)
        continue;
    CHECK(1, bad == 0);
    CHECK(2, rounds != 30000u);
    CHECK(3, ticks >= 55);
    CHECK(4, isrbuf[4] == isrbuf[3] + 1 && isrsum == isrbuf[0] + 1);
    e2e_finish();
    return 0;
}
