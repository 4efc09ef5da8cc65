/* e2e: runs=always families=qel14,qel14e interrupt=1100/40013/20 cycles=4000000
   functions called by main and by the interrupt function: each level has
   its own copy with its own parameters and autos, and the long and float
   arithmetic and the multiply and divide routines inside stay apart */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

volatile unsigned char ticks;
volatile long isr_l;
volatile float isr_f;
volatile unsigned int isr_u;
volatile int isr_i;
unsigned char bad_isr;

long scale(long v, int mul, int div)
{
    long t;
    t = v * mul;
    return t / div + t % div;
}

float blend(float a, float b, unsigned char w)
{
    float k;
    k = (float)w / 16.0f;
    return a * k + b * (1.0f - k);
}

unsigned int mix(unsigned int a, unsigned char s)
{
    unsigned int r;
    unsigned char i;
    r = a;
    for (i = 0; i < s; i++)
        r = (r << 1) ^ (r >> 3) ^ i;
    return r * 3u / 7u;
}

int sdiv(int a, signed char b)
{
    return a / b - a % b;
}

void interrupt isr(void)
{
    unsigned char t = ticks;
    isr_l = scale(100000L + t, -3, 7);
    isr_f = blend(8.0f, 24.0f, t & 15);
    isr_u = mix(0x1234 + t, t & 7);
    isr_i = sdiv(-1000 - t, -7);
    if (isr_l != (100000L + t) * -3 / 7 + (100000L + t) * -3 % 7)
        bad_isr |= 1;
    if (isr_i != (-1000 - t) / -7 - (-1000 - t) % -7)
        bad_isr |= 2;
    ticks = t + 1;
}

volatile long ml = 1234567L;
volatile unsigned char w = 12;

int main(void)
{
    unsigned int round;
    unsigned char bad = 0;
    long r;
    float f;
    unsigned int u;
    int i;

    INTCON |= 0x80;
    for (round = 0; round < 20000 && ticks < 20; round++) {
        r = scale(ml, 13, -9);
        if (r != 1234567L * 13 / -9 + 1234567L * 13 % -9)
            bad |= 1;
        f = blend(2.0f, 10.0f, w);
        if (f != 4.0f)
            bad |= 2;
        u = mix(0xBEEF, 5);
        i = sdiv(30001, 13);
        if (i != 30001 / 13 - 30001 % 13)
            bad |= 4;
        if (u != mix(0xBEEF, 5))
            bad |= 8;
    }
    INTCON &= 0x7F;
    CHECK(1, bad == 0);
    CHECK(2, ticks >= 20 && round < 20000);
    CHECK(3, bad_isr == 0);
    {
        unsigned char t = ticks - 1;
        CHECK(4, isr_l == scale(100000L + t, -3, 7));
        CHECK(5, isr_f == blend(8.0f, 24.0f, t & 15));
        CHECK(6, isr_u == mix(0x1234 + t, t & 7));
        CHECK(7, isr_i == sdiv(-1000 - t, -7));
    }
    {
        /* mix worked out here by hand */
        unsigned int r2 = 0xBEEF;
        unsigned char k;
        for (k = 0; k < 5; k++)
            r2 = (r2 << 1) ^ (r2 >> 3) ^ k;
        CHECK(8, mix(0xBEEF, 5) == (unsigned int)(r2 * 3u / 7u));
    }
    e2e_finish();
    return 0;
}
