/* e2e: runs=always families=qel14,qel14e options=--runtime=+stackcall interrupt=1500/701/240
   A call chain deeper than the hardware return stack, called from main and
   from the interrupt function: each level's copy of the chain returns
   through its own jump tables where the chip's levels run out (an
   interrupt's tree has two levels fewer: the interrupt's own and one it
   leaves the main line), and the
   interrupts land at every depth of main's calls (a train of them, each a
   little after the interrupt function's own run, so that they reach every
   point of main's loop: the string table's read through FSR, and the
   deepest calls with the interrupt's chain on top of them). The interrupt
   function enters the chain through a table of function pointers. */
#include "e2e.h"

#define TRAIN 240 /* the interrupts of the train */

volatile unsigned char INTCON @ 0x0B;

const unsigned char steps[4] = {1, 2, 3, 5};
volatile unsigned char ticks;
volatile unsigned int isrsum;

static unsigned int d18(unsigned char x) { return steps[x & 3]; }
static unsigned int d17(unsigned char x) { return d18(x) + 17; }
static unsigned int d16(unsigned char x) { return d17(x) + 16; }
static unsigned int d15(unsigned char x) { return d16(x) + 15; }
static unsigned int d14(unsigned char x) { return d15(x) + 14; }
static unsigned int d13(unsigned char x) { return d14(x) + 13; }
static unsigned int d12(unsigned char x) { return d13(x) + 12; }
static unsigned int d11(unsigned char x) { return d12(x) + 11; }
static unsigned int d10(unsigned char x) { return d11(x) + 10; }
static unsigned int d9(unsigned char x) { return d10(x) + 9; }
static unsigned int d8(unsigned char x) { return d9(x) + 8; }
static unsigned int d7(unsigned char x) { return d8(x) + 7; }
static unsigned int d6(unsigned char x) { return d7(x) + 6; }
static unsigned int d5(unsigned char x) { return d6(x) + 5; }
static unsigned int d4(unsigned char x) { return d5(x) + 4; }
static unsigned int d3(unsigned char x) { return d4(x) + 3; }
static unsigned int d2(unsigned char x) { return d3(x) + 2; }
static unsigned int d1(unsigned char x) { return d2(x) + 1; }

/* The interrupt enters the chain through a pointer to one of two
   functions that both give d1(x). */
static unsigned int via1(unsigned char x) { return d1(x); }
static unsigned int via2(unsigned char x) { return d2(x) + 1; }
static unsigned int (*const entries[2])(unsigned char) = {via1, via2};

void interrupt isr(void)
{
    isrsum += entries[ticks & 1](ticks);
    ticks++;
}

/* d1(x) is steps[x & 3] plus 1 + 2 + ... + 17 = 153. */
int main(void)
{
    unsigned char i = 0;
    unsigned int expect = 0;

    INTCON |= 0x80;
    while (ticks < TRAIN) {
        CHECK(1, d1(i) == steps[i & 3] + 153);
        i++;
    }
    INTCON &= 0x7F;
    for (i = 0; i < TRAIN; i++)
        expect += steps[i & 3] + 153;
    CHECK(2, isrsum == expect);
    e2e_finish();
    return 0;
}
