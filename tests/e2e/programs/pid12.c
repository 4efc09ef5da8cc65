/* e2e: runs=always
   a fixed-point PID step small enough for a Qel12 chip: Q4 gains, a 24-bit
   integral clamped at both ends, the output saturated to a signed byte,
   a first-order plant driven to the set point */
#include "e2e.h"

struct pid {
    signed char kp, ki, kd;   /* Q4 */
    short long integ;
    int prev;
};

static struct pid ctl;
static volatile int target = 500;

#define IMAX 20000L

static signed char step(struct pid *c, int err)
{
    short long out;

    c->integ += err * c->ki;
    if (c->integ > IMAX)
        c->integ = IMAX;
    else if (c->integ < -IMAX)
        c->integ = -IMAX;
    out = (short long)err * c->kp + c->integ + (short long)(err - c->prev) * c->kd;
    c->prev = err;
    out >>= 4;
    if (out > 127)
        return 127;
    if (out < -128)
        return -128;
    return (signed char)out;
}

int main(void)
{
    int y = 0;
    unsigned char n, sat_hi = 0, sat_lo = 0;
    signed char u;

    ctl.kp = 24;   /* 1.5 */
    ctl.ki = 4;    /* 0.25 */
    ctl.kd = 8;    /* 0.5 */
    for (n = 0; n < 120; n++) {
        u = step(&ctl, target - y);
        if (u == 127)
            sat_hi++;
        if (u == -128)
            sat_lo++;
        y += (u - (y >> 4)) >> 1;      /* plant: gain 16, time constant 32 */
    }
    CHECK(1, sat_hi == 14);               /* the start saturates high */
    CHECK(2, y == 500 && ctl.integ == 516);
    CHECK(3, ctl.integ <= IMAX && ctl.integ >= -IMAX);
    /* a set point the plant cannot reach winds the integral up to its limit */
    target = 5000;
    for (n = 0; n < 200; n++)
        u = step(&ctl, target - y);
    CHECK(4, ctl.integ == IMAX && u == 127);
    target = -5000;
    for (n = 0; n < 200; n++) {
        u = step(&ctl, target - y);
        y += (u - (y >> 4)) >> 1;
    }
    CHECK(5, ctl.integ == -IMAX && u == -128 && sat_lo == 0);
    CHECK(6, y == -2033 && ctl.prev == -2967);
    e2e_finish();
    return 0;
}
