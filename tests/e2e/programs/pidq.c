/* e2e: runs=always families=qel14,qel14e fixed-point control: a PID in
   Q16.16 longs with a clamped integral and a rounded, saturated output
   driving a simple plant in ints, a Q8.8 low-pass filter, a 24-bit short
   long accumulator with saturation, and switches on long and short long
   values (sparse cases, negative ones, the extremes, a dense run) (the
   controller's structure alone outgrows a Qel12 bank) */
#include "e2e.h"

struct pid {
    long kp, ki, kd;            /* Q16.16 */
    long integ;                 /* Q16.16 */
    long ilimit;
    int prev_err;
};

static struct pid ctl = {163840L, 13107L, 49152L, 0, 300L << 16, 0};   /* 2.5, 0.2, 0.75 */
static int trace[8];
static int filt;
static short long acc24;
static unsigned short long energy;

static int sat16(long v, int lo, int hi)
{
    if (v > hi)
        return hi;
    if (v < lo)
        return lo;
    return (int)v;
}

static int pid_step(struct pid *p, int set, int meas)
{
    int err = set - meas;
    long out;

    p->integ += p->ki * err;
    if (p->integ > p->ilimit)
        p->integ = p->ilimit;
    else if (p->integ < -p->ilimit)
        p->integ = -p->ilimit;
    out = p->kp * err + p->integ + p->kd * (err - p->prev_err);
    p->prev_err = err;
    out = (out + 0x8000L) >> 16;
    return sat16(out, -500, 500);
}

/* y += alpha * (x - y), alpha in Q0.8 */
static int lowpass(int *y, int x, unsigned char alpha)
{
    *y += (int)(((long)(x - *y) * alpha) >> 8);
    return *y;
}

static void accumulate(int s, unsigned char gain)
{
    acc24 += (short long)s * 300;
    if (acc24 > 0x3FFFFFL)
        acc24 = 0x3FFFFFL;
    else if (acc24 < -0x400000L)
        acc24 = -0x400000L;
    energy += (unsigned short long)(s < 0 ? 0u - (unsigned int)s : (unsigned int)s) * gain;
}

static unsigned char classify(long v)
{
    switch (v) {
    case 0:
        return 1;
    case 100000L:
        return 2;
    case -1L:
        return 3;
    case 0x12345678L:
        return 4;
    case 65536L:
        return 5;
    case -65536L:
        return 6;
    case 255:
        return 7;
    case 0x7FFFFFFFL:
        return 8;
    case -2147483647L - 1:
        return 9;
    default:
        return 0;
    }
}

static unsigned char dense(unsigned long v)
{
    switch (v) {
    case 1000UL: return 10;
    case 1001UL: return 11;
    case 1002UL: return 12;
    case 1003UL: return 13;
    case 1004UL: return 14;
    case 1005UL: return 15;
    case 1006UL: return 16;
    case 1007UL: return 17;
    }
    return 0;
}

static unsigned char band(short long v)
{
    switch (v) {
    case 0x7FFFFFL:
        return 1;
    case -0x800000L:
        return 2;
    case 0x10000L:
        return 3;
    case -300L:
        return 4;
    case 0x00FF00L:
        return 5;
    default:
        return v < 0 ? 6 : 7;
    }
}

int main(void)
{
    int meas = 0, out, x;
    unsigned char i;
    static const int samples[6] = {1000, -2000, 30000, 32767, -32768, 7};

    /* the loop: set point 200, the plant moves an eighth of the way */
    for (i = 0; i < 8; i++) {
        out = pid_step(&ctl, 200, meas);
        meas += (out - meas) / 8;
        trace[i] = out;
    }
    CHECK(1, trace[0] == 500 && trace[1] == 366 && trace[4] == 244);
    CHECK(2, trace[7] == 209 && meas == 174);
    CHECK(3, ctl.integ == 8938974L && ctl.prev_err == 31);

    /* the clamp of the integral */
    ctl.integ = 0;
    for (i = 0; i < 20; i++)
        pid_step(&ctl, 0, 1000);
    CHECK(4, ctl.integ == -(300L << 16));
    CHECK(5, pid_step(&ctl, 1000, 1000) == 450);

    /* the filter from 0 toward 1000 and back to -1000, alpha 0.25 */
    filt = 0;
    for (i = 0; i < 5; i++)
        x = lowpass(&filt, 1000, 64);
    CHECK(6, x == 761);
    for (i = 0; i < 3; i++)
        lowpass(&filt, -1000, 64);
    CHECK(7, filt == -258);

    for (i = 0; i < 6; i++)
        accumulate(samples[i], (unsigned char)(i + 1));
    CHECK(8, acc24 == -4192204L && energy == 389950UL);
    accumulate(-32768, 255);
    accumulate(-32768, 255);
    CHECK(9, acc24 == -0x400000L && energy == 324414UL);

    CHECK(10, classify(0) == 1 && classify(100000L) == 2 && classify(-1L) == 3 && classify(0x12345678L) == 4);
    CHECK(11, classify(65536L) == 5 && classify(-65536L) == 6 && classify(255) == 7 && classify(0x7FFFFFFFL) == 8);
    CHECK(12, classify(-2147483647L - 1) == 9 && classify(256) == 0 && classify(0x12345679L) == 0 && classify(-2) == 0);
    CHECK(13, dense(999) == 0 && dense(1000) == 10 && dense(1004) == 14 && dense(1007) == 17 && dense(1008) == 0);
    CHECK(14, dense(1000UL + 0x10000UL) == 0 && dense(0x100003EBUL) == 0);
    CHECK(15, band(0x7FFFFFL) == 1 && band(-0x800000L) == 2 && band(0x10000L) == 3 && band(-300) == 4);
    CHECK(16, band(0xFF00L) == 5 && band(-299) == 6 && band(0xFF01L) == 7 && band(0) == 7);
    e2e_finish();
    return 0;
}
