/* e2e: runs=always families=qel14,qel14e (the tables outgrow a Qel12 bank)
   a fixed-point PID loop and a moving-average filter:
   Q8 gains in int16, an int32 accumulator with saturation, signed shifts
   of negative values, an array of filter structs each with its own
   history, and a plant model that the controller drives to its set point */
#include "e2e.h"

#define OUT_MAX 1000
#define OUT_MIN (-1000)
#define IMAX 20000L

struct pid {
    int kp, ki, kd;     /* Q8 */
    long integ;
    int prev_err;
    int out;
};

#define TAPS 4
struct avg {
    int hist[TAPS];
    unsigned char pos;
    long sum;
};

static struct pid loops[2];
static struct avg filters[2];

static int clamp16(long v, int lo, int hi)
{
    if (v > hi)
        return hi;
    if (v < lo)
        return lo;
    return (int)v;
}

static int pid_step(struct pid *p, int setpoint, int measured)
{
    int err = setpoint - measured;
    long acc;

    p->integ += (long)p->ki * err;
    if (p->integ > IMAX * 256)
        p->integ = IMAX * 256;
    else if (p->integ < -IMAX * 256)
        p->integ = -IMAX * 256;
    acc = (long)p->kp * err + p->integ / 16 + (long)p->kd * (err - p->prev_err);
    p->prev_err = err;
    p->out = clamp16(acc >> 8, OUT_MIN, OUT_MAX);
    return p->out;
}

static int avg_put(struct avg *f, int sample)
{
    f->sum -= f->hist[f->pos];
    f->hist[f->pos] = sample;
    f->sum += sample;
    f->pos = (f->pos + 1) & (TAPS - 1);
    return (int)(f->sum >> 2);
}

static int sat_add(int a, int b)
{
    long s = (long)a + b;
    if (s > 32767)
        return 32767;
    if (s < -32768)
        return -32768;
    return (int)s;
}

static unsigned char scale_adc(unsigned int raw)
{
    /* 10-bit reading to 0..200 with rounding */
    return (unsigned char)(((unsigned long)raw * 200 + 511) / 1023);
}

int main(void)
{
    int plant = 0, u = 0, y, i, n;
    int sh;
    signed char sc;
    long l;

    loops[0].kp = 384;   /* 1.5 */
    loops[0].ki = 32;    /* 0.125 */
    loops[0].kd = 64;    /* 0.25 */
    loops[1] = loops[0];
    loops[1].kp = 256;

    for (n = 0; n < 200; n++) {
        y = avg_put(&filters[0], plant);
        u = pid_step(&loops[0], 500, y);
        plant += (u - plant / 4) / 8;
    }
    CHECK(1, plant == 475 && y == 472 && filters[0].sum == 1891);
    CHECK(18, loops[0].integ == 346016L && loops[0].out == 126);
    CHECK(2, filters[0].pos == 0);
    CHECK(3, loops[0].out >= OUT_MIN && loops[0].out <= OUT_MAX);

    /* a large step saturates the output */
    u = pid_step(&loops[1], 8000, -8000);
    CHECK(4, u == OUT_MAX);
    u = pid_step(&loops[1], -8000, 8000);
    CHECK(5, u == OUT_MIN);
    CHECK(6, loops[1].prev_err == -16000 && loops[1].integ == 0);

    /* moving average of a negative ramp */
    for (i = 0; i < TAPS; i++)
        y = avg_put(&filters[1], -100 * (i + 1));
    CHECK(7, y == -250);
    CHECK(8, filters[1].sum == -1000L);

    /* signed shifts round towards minus infinity */
    sh = -7;
    CHECK(9, (sh >> 1) == -4);
    sc = -128;
    CHECK(10, (sc >> 3) == -16);
    l = -100000L;
    CHECK(11, (l >> 4) == -6250L && (l >> 17) == -1L);
    l = -1;
    CHECK(12, (unsigned long)l >> 28 == 15);

    CHECK(13, sat_add(30000, 10000) == 32767);
    CHECK(14, sat_add(-30000, -10000) == -32768);
    CHECK(15, sat_add(-5, 3) == -2);

    CHECK(16, scale_adc(1023) == 200 && scale_adc(0) == 0 && scale_adc(512) == 100);
    CHECK(17, clamp16(-70000L, -5, 5) == -5 && clamp16(70000L, -5, 5) == 5);
    e2e_finish();
    return 0;
}
