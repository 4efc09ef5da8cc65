/* e2e: runs=always families=qel14,qel14e interrupt=1500/613/48 cycles=4000000
   a receive ring filled by the interrupt function (head stepped in the
   index, a 16-bit sum and a 24-bit checksum changed in place) and emptied
   by main, which reads the shared counters with interrupts off */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

#define RING 8
volatile unsigned char ring[RING];
volatile unsigned char head, tail;
volatile unsigned char produced;
volatile unsigned int isr_sum;
volatile short long isr_check;
volatile signed char lost;

struct stat {
    unsigned char n;
    int min, max;
};
struct stat stats[2];

void interrupt isr(void)
{
    unsigned char v;
    struct stat *s;

    v = (unsigned char)(produced * 7 + 3);
    if ((unsigned char)(head - tail) >= RING) {
        lost--;
    } else {
        ring[head++ & (RING - 1)] = v;
        isr_sum += v;
        isr_check ^= (short long)v << (produced & 15);
    }
    s = &stats[produced & 1];
    if (s->n++ == 0 || (int)v < s->min)
        s->min = v;
    if ((int)v > s->max)
        s->max = v;
    produced++;
}

int main(void)
{
    unsigned int sum = 0;
    short long check = 0;
    unsigned char got = 0, v, k;
    unsigned int spins = 0;
    unsigned int snap;

    INTCON |= 0x80;
    while (got < 40 && spins < 60000u) {
        spins++;
        if (tail == head)
            continue;
        v = ring[tail & (RING - 1)];
        tail++;
        k = got;
        sum += v;
        check ^= (short long)v << (k & 15);
        got++;
    }
    INTCON &= 0x7F;
    snap = isr_sum;
    CHECK(1, got == 40 && spins < 60000u);
    CHECK(2, lost == 0);
    /* what main took plus what is still in the ring is what the
       interrupt function put in */
    while (tail != head) {
        v = ring[tail++ & (RING - 1)];
        k = got++;
        sum += v;
        check ^= (short long)v << (k & 15);
    }
    CHECK(3, sum == snap && check == isr_check);
    CHECK(4, got == produced);
    CHECK(5, stats[0].n + stats[1].n == produced);
    /* the minimum and maximum of each parity worked out again */
    {
        int lo[2] = {255, 255}, hi[2] = {0, 0};
        unsigned char p;
        for (p = 0; p != produced; p++) {
            v = (unsigned char)(p * 7 + 3);
            if (v < lo[p & 1])
                lo[p & 1] = v;
            if (v > hi[p & 1])
                hi[p & 1] = v;
        }
        CHECK(6, stats[0].min == lo[0] && stats[1].min == lo[1]);
        CHECK(7, stats[0].max == hi[0] && stats[1].max == hi[1]);
    }
    INTCON |= 0x80;
    e2e_finish();
    return 0;
}
