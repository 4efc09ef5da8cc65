/* e2e: runs=always families=qel14,qel14e interrupt=600/89/900 cycles=3000000
   program-memory tables and jump tables on both sides of an interrupt:
   the interrupt function reads a const table by a running index and
   switches on a value through a jump table, landing every 89 cycles in
   main's own table reads (a string walked through a pointer, a word
   table by index) and switches; main's sums stay right */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

static const unsigned char isr_tab[8] = {3, 1, 4, 1, 5, 9, 2, 6};
static const unsigned int words[6] = {1000, 2000, 3000, 40000u, 500, 60};
static const char text[] = "interrupt";
volatile unsigned int ticks;
volatile unsigned int isr_sum;

void interrupt isr(void)
{
    unsigned int t = ticks;
    unsigned char v = isr_tab[t & 7];
    switch (v) {
    case 1: isr_sum += 10; break;
    case 2: isr_sum += 20; break;
    case 3: isr_sum += 30; break;
    case 4: isr_sum += 40; break;
    case 5: isr_sum += 50; break;
    case 6: isr_sum += 60; break;
    default: isr_sum += 1; break;
    }
    ticks = t + 1;
}

static unsigned char kind(char c)
{
    switch (c) {
    case 'i': return 1;
    case 'n': return 2;
    case 't': return 3;
    case 'e': return 4;
    case 'r': return 5;
    case 'u': return 6;
    case 'p': return 7;
    default: return 0;
    }
}

int main(void)
{
    unsigned char round, bad = 0, i;
    unsigned int s;
    unsigned long ws;
    const char *p;

    INTCON |= 0x80;
    for (round = 0; round < 60; round++) {
        s = 0;
        for (p = text; *p; p++)
            s += kind(*p) * (unsigned char)*p;
        if (s != 1 * 'i' + 2 * 'n' + 3 * 't' * 2 + 4 * 'e' + 5 * 'r' * 2 + 6 * 'u' + 7 * 'p')
            bad |= 1;
        ws = 0;
        for (i = 0; i < 6; i++)
            ws += words[i];
        if (ws != 46560UL)
            bad |= 2;
    }
    INTCON &= 0x7F;
    CHECK(1, bad == 0);
    CHECK(2, ticks > 100);
    {
        unsigned int want = 0, n;
        static const unsigned char add[8] = {30, 10, 40, 10, 50, 1, 20, 60};
        for (n = 0; n != ticks; n++)
            want += add[n & 7];
        CHECK(3, isr_sum == want);
    }
    INTCON |= 0x80;
    e2e_finish();
    return 0;
}
