/* e2e: runs=always a fixed-point low-pass filter and scaling with long
   arithmetic: Q8 and Q16 coefficients, rounding, saturation and a moving
   average over ADC samples */
#include "e2e.h"

#define ALPHA_Q16 16384L          /* 0.25 */

static long acc;                  /* filter state, Q16 */

static int lowpass(int sample)
{
    acc += (((long)sample << 16) - acc) / 4;   /* acc += alpha * (x - acc) */
    return (int)((acc + 0x8000L) >> 16);
}

/* ADC counts (10 bits) to millivolts with a 5000 mV reference, rounded. */
static unsigned int to_mv(unsigned int counts)
{
    return (unsigned int)(((unsigned long)counts * 5000UL + 511UL) / 1023UL);
}

static int sat16(long v)
{
    if (v > 32767L)
        return 32767;
    if (v < -32768L)
        return -32768;
    return (int)v;
}

/* y = x * gain (Q8.8) */
static int gain_q8(int x, int gain)
{
    return sat16(((long)x * gain) >> 8);
}

static unsigned int window[4];
static unsigned char wpos;
static unsigned long wsum;

static unsigned int average(unsigned int s)
{
    wsum -= window[wpos];
    window[wpos] = s;
    wsum += s;
    wpos = (wpos + 1) & 3;
    return (unsigned int)(wsum >> 2);
}

volatile int step = 1000;

int main(void)
{
    unsigned char i;
    int y = 0;
    unsigned int a = 0;

    for (i = 0; i < 40; i++)
        y = lowpass(step);
    CHECK(1, y == 1000);
    acc = 0;
    y = lowpass(step);
    CHECK(2, y == 250);
    y = lowpass(step);
    CHECK(3, y == 438);                   /* 437.5 rounds up */
    y = lowpass(-step);
    CHECK(4, y == 78);                    /* 0.75*437.5 - 250 = 78.125 */

    CHECK(5, to_mv(1023) == 5000 && to_mv(0) == 0 && to_mv(512) == 2502);
    CHECK(6, gain_q8(100, 0x0180) == 150);            /* x1.5 */
    CHECK(7, gain_q8(-100, 0x0180) == -150);
    CHECK(8, gain_q8(30000, 0x0200) == 32767);        /* saturates */
    CHECK(9, gain_q8(-30000, 0x0200) == -32768);

    for (i = 0; i < 6; i++)
        a = average(100 * (i + 1));
    CHECK(10, a == (300 + 400 + 500 + 600) / 4);
    e2e_finish();
    return 0;
}
