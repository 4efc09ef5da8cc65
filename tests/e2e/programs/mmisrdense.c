/* e2e: runs=always families=qel14,qel14e interrupt=700/5003/80 cycles=8000000
   with=parts/mmisrdense_a.c a short interrupt function in another module
   doing long and float multiplies in functions with parameters, landing
   at every point of a main loop that multiplies and divides longs and
   floats and calls one of the interrupt's functions: the run-time routines'
   temporaries of both levels stay apart */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

volatile unsigned int hits;
volatile unsigned long lacc = 1;
volatile float facc = 1024.0f;

volatile long va = 987654L;
volatile int vb = -321;
volatile float vf = 1.75f;

unsigned long weigh(unsigned long v, unsigned char w);

int main(void)
{
    long a, p;
    int b;
    float f, g;
    unsigned long x = 1;
    unsigned char i;
    unsigned int round;

    INTCON |= 0x80;
    for (round = 0; round < 50000u; round++) {
        a = va;
        b = vb;
        p = a / b;
        CHECK(1, p == -3076L);
        CHECK(2, a % b == 258);
        p = (a >> 4) * b;
        CHECK(3, p == -19814688L);
        f = vf;
        g = f * f / 0.25f;
        CHECK(4, g == 12.25f);
        CHECK(5, (int)(g * (float)b) == -3932);
        CHECK(9, weigh((unsigned long)a, 200) == 197530800UL + 1 + 987);
        if (hits >= 80)
            break;
    }
    INTCON &= 0x7F;
    CHECK(6, hits == 80 && round < 50000u);
    for (i = 0; i < 80; i++)
        x = (x * 3 + 1 + x / 1000) & 0xFFFFFUL;
    CHECK(7, x == lacc);
    f = 1024.0f;
    for (i = 0; i < 80; i++) {
        f = f * 0.5f;
        if (f < 1.0f)
            f = 1024.0f;
    }
    CHECK(8, f == facc);
    e2e_finish();
    return 0;
}
