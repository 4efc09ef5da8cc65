/* e2e: runs=always families=qel14,qel14e interrupt=1200/2111/30 cycles=6000000
   the interrupt function keeps a moving average of samples with signed
   division, 24-bit sums and shifts of negative values while main runs the
   same kinds of arithmetic and checks every result: the interrupts land
   inside main's multiplications and divisions */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

#define TAPS 4
volatile signed char samples[TAPS];
volatile unsigned char head;
volatile int average;
volatile short long total;
volatile unsigned char taken;
volatile signed char divisor = -3;

void interrupt isr(void)
{
    signed char s;
    int sum;
    unsigned char k;

    s = (signed char)(taken * 37 - 100);
    samples[head] = s;
    head = (head + 1) & (TAPS - 1);
    sum = 0;
    for (k = 0; k < TAPS; k++)
        sum += samples[k];
    average = sum / divisor;
    total += (short long)sum * -1000;
    total >>= 1;
    taken++;
}

volatile int a = -12345;
volatile int b = 67;
volatile long la = -1234567L;
volatile unsigned int ub = 40000u;

int main(void)
{
    unsigned int round;
    int q, r;
    long lq;
    unsigned long uq;
    short long sq;

    INTCON |= 0x80;
    for (round = 0; round < 2000; round++) {
        q = a / b;
        r = a % b;
        CHECK(1, q == -184 && r == -17);
        lq = la / b;
        CHECK(2, lq == -18426L);
        CHECK(3, la % b == -25);
        uq = (unsigned long)ub * ub;
        CHECK(4, uq == 1600000000UL);
        CHECK(5, ub / (unsigned char)b == 597u && ub % (unsigned char)b == 1u);
        sq = (short long)a * 100;
        CHECK(6, sq == -1234500L);
        CHECK(7, (sq >> 3) == -154313L);
        CHECK(8, (a >> 4) == -772 && (int)((unsigned)a << 2) == 16156);
        if (taken >= 20)
            break;
    }
    INTCON &= 0x7F;
    CHECK(9, taken >= 20 && round < 2000);
    CHECK(10, head == (taken & 3));
    {
        /* the last four samples as the interrupt made them */
        int sum = 0;
        unsigned char k;
        for (k = 0; k < TAPS; k++)
            sum += samples[k];
        CHECK(11, average == sum / -3);
    }
    /* the interrupts still to come are taken in the idle loop */
    INTCON |= 0x80;
    e2e_finish();
    return 0;
}
