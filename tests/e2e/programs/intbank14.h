/* The interrupt-in-bank-1 program of intbank14b.c, intbank14m.c and
   intbank14s.c: one per chip without common RAM. */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

unsigned char fill[55];             /* bank 0 is full: the rest is in bank 1 */
volatile unsigned char ticks;
volatile unsigned int spins;
volatile unsigned long work;
unsigned char pattern[8];

void interrupt isr(void)
{
    ticks++;
}

static void run(void)
{
    unsigned char i;

    for (i = 0; i < sizeof fill; i++)
        fill[i] = i;
    for (i = 0; i < sizeof pattern; i++)
        pattern[i] = (unsigned char)(0xA0 + i);
    INTCON |= 0x80;
    while (ticks == 0) {
        spins++;
        work += spins;              /* W carries each byte across the add */
        if (spins == 60000u)
            break;
    }
    CHECK(1, ticks == 1);
    CHECK(2, spins != 60000u && spins > 10);
    CHECK(3, work == (unsigned long)spins * (spins + 1) / 2);
    CHECK(4, fill[0] == 0 && fill[54] == 54);
    for (i = 0; i < sizeof pattern; i++)
        CHECK(5, pattern[i] == (unsigned char)(0xA0 + i));
    e2e_finish();
}
