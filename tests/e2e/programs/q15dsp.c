/* e2e: runs=always families=qel14,qel14e Q1.15 and Q8.8 fixed point: products rounded to nearest
   and saturated, a FIR filter over a ring buffer indexed with a mask, a
   moving average with a running sum, saturating add and subtract on signed
   bytes and words (unoptimised, more code than a Qel12 page holds) */
#include "e2e.h"

typedef int q15;
typedef int q88;

#define Q15_MAX 32767
#define Q15_MIN (-32767 - 1)

static q15 q15_mul(q15 a, q15 b)
{
    long p = (long)a * b;
    p += 0x4000L;
    p >>= 15;
    if (p > Q15_MAX)
        return Q15_MAX;
    if (p < Q15_MIN)
        return Q15_MIN;
    return (q15)p;
}

static q88 q88_mul(q88 a, q88 b)
{
    long p = (long)a * (long)b;
    return (q88)((p + (p < 0 ? 127 : 128)) >> 8);
}

static q15 sat_add(q15 a, q15 b)
{
    long s = (long)a + b;
    return s > Q15_MAX ? Q15_MAX : s < Q15_MIN ? Q15_MIN : (q15)s;
}

static signed char sat_add8(signed char a, signed char b)
{
    int s = a + b;
    if (s > 127) s = 127;
    else if (s < -128) s = -128;
    return (signed char)s;
}

static signed char sat_sub8(signed char a, signed char b)
{
    int s = a - b;
    return (signed char)(s > 127 ? 127 : (s < -128 ? -128 : s));
}

#define TAPS 4
static const q15 coef[TAPS] = {8192, 16384, 8192, -4096};  /* .25 .5 .25 -.125 */
static q15 ring[TAPS];
static unsigned char head;

static q15 fir(q15 x)
{
    long acc = 0;
    unsigned char i, k;
    ring[head] = x;
    k = head;
    for (i = 0; i < TAPS; i++) {
        acc += (long)coef[i] * ring[k];
        k = (k - 1) & (TAPS - 1);
    }
    head = (head + 1) & (TAPS - 1);
    acc = (acc + 0x4000) >> 15;
    if (acc > Q15_MAX) acc = Q15_MAX;
    if (acc < Q15_MIN) acc = Q15_MIN;
    return (q15)acc;
}

#define AVN 8
static unsigned int avbuf[AVN];
static unsigned char avpos;
static unsigned long avsum;

static unsigned int moving(unsigned int x)
{
    avsum -= avbuf[avpos];
    avsum += x;
    avbuf[avpos++] = x;
    if (avpos == AVN)
        avpos = 0;
    return (unsigned int)((avsum + AVN / 2) / AVN);
}

void main(void)
{
    q15 y;
    unsigned char i;
    unsigned int m;

    CHECK(1, q15_mul(16384, 16384) == 8192);
    CHECK(2, q15_mul(Q15_MIN, Q15_MIN) == Q15_MAX);
    CHECK(3, q15_mul(-16384, 16384) == -8192);
    CHECK(4, q15_mul(3, 16384) == 2);          /* 1.5 rounds up */
    CHECK(5, q15_mul(-3, 16384) == -1);        /* -1.5 rounds toward +inf */
    CHECK(6, q15_mul(Q15_MIN, 32767) == -32767);
    CHECK(7, q88_mul(0x0180, 0x0200) == 0x0300);   /* 1.5 * 2 */
    CHECK(8, q88_mul(-0x0180, 0x0200) == -0x0300);
    CHECK(9, q88_mul(1, 0x0080) == 1);             /* .5 lsb rounds up */
    CHECK(10, q88_mul(-1, 0x0080) == -1);          /* -.5 lsb rounds away from 0 */
    CHECK(11, sat_add(30000, 30000) == Q15_MAX);
    CHECK(12, sat_add(-30000, -30000) == Q15_MIN);
    CHECK(13, sat_add(-30000, 30000) == 0);
    CHECK(14, sat_add8(100, 100) == 127);
    CHECK(15, sat_add8(-100, -100) == -128);
    CHECK(16, sat_sub8(-100, 100) == -128);
    CHECK(17, sat_sub8(100, -100) == 127);
    CHECK(18, sat_sub8(5, 7) == -2);

    /* impulse response of the FIR is its coefficients */
    y = fir(32767);
    CHECK(20, y == 8192);
    y = fir(0);
    CHECK(21, y == 16384);
    y = fir(0);
    CHECK(22, y == 8192);
    y = fir(0);
    CHECK(23, y == -4096);
    y = fir(0);
    CHECK(24, y == 0);
    /* step response settles at the sum of the coefficients, .875 */
    for (i = 0; i < 6; i++)
        y = fir(Q15_MIN);
    CHECK(25, y == -28672);
    CHECK(26, head == 3);

    for (i = 0; i < 4; i++)
        m = moving(1000);
    CHECK(30, m == 500);
    for (i = 0; i < 4; i++)
        m = moving(60000u);
    CHECK(31, m == 30500);
    CHECK(32, avsum == 244000UL);
    m = moving(0);
    CHECK(33, m == 30375);
    CHECK(34, avpos == 1);
    e2e_finish();
}
