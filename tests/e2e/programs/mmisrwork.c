/* e2e: runs=always families=qel14,qel14e interrupt=1500/5003/40 cycles=8000000
   with=parts/mmisrwork_a.c an interrupt function in another module that
   runs a switch over an array of structures defined here, calls functions
   with parameters doing long and float arithmetic, one of them also called
   by main, and fills a ring buffer that main empties with interrupts off,
   while main multiplies and divides longs and floats: every temporary main
   is using survives the interrupts landing at each point of its loop */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

struct chan {
    unsigned char id;
    int gain;
    long acc;
};

struct chan chans[3] = {{1, 3, 10}, {2, -5, 20}, {3, 7, -30}};
volatile unsigned char ring[32];
volatile unsigned char ring_head;
volatile unsigned int isr_count;
volatile long isr_sum;
volatile float isr_f = 16.0f;

unsigned int blend(unsigned int a, unsigned char b)
{
    return a * 3 + b;
}

/* The same work as the interrupt function, done again to check it. */
static long mstep(long v, int g, unsigned char sh)
{
    return (v * g) / 7 + ((long)g << sh);
}

int main(void)
{
    unsigned char tail = 0, got = 0, n, i, bad = 0;
    unsigned int round, seen = 0;
    long a = -123456L, q;
    unsigned long u;
    float f = 3.5f, g;
    unsigned int b;

    INTCON |= 0x80;
    for (round = 0; round < 20000u; round++) {
        q = a * 37 / 11;
        CHECK(1, q == -415261L);
        CHECK(2, a % 1000 == -456);
        u = (unsigned long)(round & 255) * 65537UL;
        CHECK(3, u / 65537UL == (round & 255));
        g = f * 2.0f - 1.0f;
        CHECK(4, g == 6.0f);
        CHECK(5, (long)(g / 4.0f * 100.0f) == 150);
        b = blend(round, 2);
        CHECK(6, b == round * 3 + 2);
        INTCON &= 0x7F;
        n = ring_head;
        while (tail != n) {
            if (ring[tail & 31] != (unsigned char)(seen * 5))
                bad = 1;
            tail++;
            seen++;
            got++;
        }
        n = (unsigned char)isr_count;
        INTCON |= 0x80;
        if (n >= 40)
            break;
    }
    INTCON &= 0x7F;
    CHECK(7, isr_count == 40 && round < 20000u);
    CHECK(8, bad == 0 && seen == 40);
    {
        /* replay the forty interrupts */
        struct chan c[3] = {{1, 3, 10}, {2, -5, 20}, {3, 7, -30}};
        unsigned char st = 0, k;
        long sum = 0;
        float x = 16.0f;
        for (i = 0; i < 40; i++) {
            k = i % 3;
            if (st == 0) {
                c[k].acc = mstep(c[k].acc + 1, c[k].gain, 2);
                st = 1;
            } else if (st == 1) {
                c[k].acc -= 3;
                st = 2;
            } else {
                x = (x + (float)c[k].id) * 0.5f;
                st = 0;
            }
            sum += (long)(i * 3 + c[k].id) * 1000L;
        }
        CHECK(9, sum == isr_sum);
        CHECK(10, x == isr_f);
        for (k = 0; k < 3; k++)
            CHECK(11 + k, c[k].acc == chans[k].acc);
    }
    e2e_finish();
    return 0;
}
