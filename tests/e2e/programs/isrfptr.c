/* e2e: runs=always families=qel14,qel14e interrupt=900/1301/12 cycles=2000000
   calls through function pointers around an interrupt: the interrupt
   function calls through a table of functions that only it reaches, with
   an argument and a result, while main calls through a pointer a function
   that the interrupt function calls by name (its own copy serves the
   interrupt level; isrfplevels.c: both through pointers is refused) */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

volatile unsigned char ticks;
volatile unsigned int isr_acc;
unsigned int main_acc;

unsigned int scale(unsigned char x, unsigned int k)
{
    unsigned int t = x * k;
    return t + (t >> 3);
}

static unsigned int op_add(unsigned int v) { return v + 1000; }
static unsigned int op_mul(unsigned int v) { return v * 3; }
static unsigned int op_mix(unsigned int v) { return scale((unsigned char)v, 5) ^ v; }
static unsigned int (*const ops[3])(unsigned int) = {op_add, op_mul, op_mix};

void interrupt isr(void)
{
    unsigned char t = ticks;
    isr_acc += ops[t % 3](t) + scale(t, 7);
    ticks = t + 1;
}

unsigned int (*volatile pick)(unsigned char, unsigned int) = scale;

int main(void)
{
    unsigned char i, bad = 0;
    unsigned int want = 0, spins = 0;

    INTCON |= 0x80;
    while (ticks < 12 && spins != 30000u) {
        spins++;
        main_acc = 0;
        for (i = 0; i < 6; i++)
            main_acc += pick(i + 40, 300);
        if (main_acc != 20525u) /* the sum of t + t / 8, t = 300 * (40..45), in 16 bits */
            bad = 1;
    }
    INTCON &= 0x7F;
    CHECK(1, spins != 30000u && bad == 0);
    for (i = 0; i < ticks; i++) {
        unsigned int s = (unsigned int)(i * 7);
        unsigned int m = (unsigned int)((unsigned char)i * 5u);
        want += (i % 3 == 0 ? i + 1000u : i % 3 == 1 ? i * 3u : (m + (m >> 3)) ^ i) + s + (s >> 3);
    }
    CHECK(2, isr_acc == want);
    e2e_finish();
    return 0;
}
