/* e2e: runs=always families=qel14,qel14e interrupt=900/1511/150 cycles=6000000
   structures, bit-fields and arrays shared with the interrupt function:
   the interrupt reads and writes them while main changes them too, with
   interrupts off around each multi-byte access; the interrupts land at
   every point of main's loop */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

struct flags {
    unsigned ready : 1;
    unsigned mode : 3;
    unsigned count : 4;
    unsigned err : 1;
    unsigned level : 5;
};

struct channel {
    unsigned char id;
    int value;
    unsigned long total;
    struct flags f;
};

volatile struct channel chan[3];
volatile struct flags gflags;
volatile unsigned int hist[4];
volatile unsigned char ticks;
volatile unsigned long stamp;
volatile unsigned char modeseen[8];
volatile unsigned char isr_bad;

void interrupt isr(void)
{
    volatile struct channel *c;
    unsigned char k;

    k = ticks % 3;
    c = &chan[k];
    if (c->id != k + 0x40)
        isr_bad |= 1;
    c->value -= 3;
    c->total += 1000;
    c->f.count++;
    c->f.ready = 1;
    modeseen[c->f.mode]++;
    hist[ticks & 3] += (unsigned int)c->value;
    gflags.level = ticks;
    gflags.err = !gflags.err;
    if (gflags.mode != 5)
        isr_bad |= 2;
    stamp += 0x10001UL;
    ticks++;
}

int main(void)
{
    unsigned char i, n, took;
    unsigned int spins = 0;
    unsigned long s0, s1;
    int v;
    unsigned long tot;
    unsigned char cnt;

    for (i = 0; i < 3; i++) {
        chan[i].id = i + 0x40;
        chan[i].value = 1000 * i;
        chan[i].total = 0;
        chan[i].f.mode = i;
    }
    gflags.mode = 5;
    took = 0;
    INTCON |= 0x80;
    while (ticks < 150 && spins != 60000u) {
        spins++;
        i = spins % 3;
        /* the interrupt changes value and total, main adds to them with
           the interrupt held off */
        INTCON &= 0x7F;
        chan[i].value += 3;
        chan[i].total -= 1000;
        INTCON |= 0x80;
        /* single-bit and single-byte changes need no guard */
        chan[i].f.mode = (chan[i].f.mode + 1) & 7;
        gflags.ready = !gflags.ready;
        /* a consistent snapshot of a 4-byte value */
        INTCON &= 0x7F;
        s0 = stamp;
        n = ticks;
        INTCON |= 0x80;
        if ((unsigned int)s0 != n || (unsigned int)(s0 >> 16) != n)
            took |= 1;
        if (chan[i].f.ready) {
            chan[i].f.ready = 0;
            took |= 0x80;
        }
    }
    INTCON &= 0x7F;
    CHECK(1, spins != 60000u && ticks >= 150);
    CHECK(2, isr_bad == 0);
    CHECK(3, (took & 0x7F) == 0 && (took & 0x80) != 0);
    /* every adjustment of main and every one of the interrupt cancel out,
       but for the rounds not yet balanced: work them out from the counts */
    s1 = 0;
    for (i = 0; i < 8; i++)
        s1 += modeseen[i];
    CHECK(4, s1 == ticks);
    CHECK(5, gflags.mode == 5 && gflags.level == ((ticks - 1) & 31) && gflags.err == (ticks & 1));
    {
        unsigned int per[3] = {0, 0, 0};
        unsigned int mains[3] = {0, 0, 0};
        unsigned int r;
        for (n = 0; n != ticks; n++)
            per[n % 3]++;
        for (r = 1; r <= spins; r++)
            mains[r % 3]++;
        for (i = 0; i < 3; i++) {
            v = chan[i].value;
            tot = chan[i].total;
            cnt = chan[i].f.count;
            CHECK(6, v == 1000 * i + 3 * (int)mains[i] - 3 * (int)per[i]);
            CHECK(7, tot == 1000UL * per[i] - 1000UL * mains[i]);
            CHECK(8, cnt == (per[i] & 15));
            CHECK(9, chan[i].id == i + 0x40);
        }
    }
    CHECK(10, stamp == 0x10001UL * ticks);
    e2e_finish();
    return 0;
}
