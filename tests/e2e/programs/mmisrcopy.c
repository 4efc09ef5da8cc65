/* e2e: runs=always families=qel14,qel14e interrupt=800/1709/60 cycles=4000000
   with=parts/mmisrcopy_a.c functions of another module that main and the
   interrupt function both call: each level runs its own copy with its own
   parameters, but a static local inside is one object for both (the
   numbers it hands out never repeat), and a pointer to a structure of an
   array passed by each level reaches the right element */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

struct slot {
    unsigned char key;
    int val;
};

unsigned char stamp(struct slot *s, int add);

struct slot slots[4];
volatile unsigned char ticks;
unsigned char seen[32];
volatile unsigned char dup;

static void mark(unsigned char k)
{
    unsigned char m = 1 << (k & 7);
    if (seen[k >> 3] & m)
        dup = 1;
    seen[k >> 3] |= m;
}

void interrupt isr(void)
{
    unsigned char k = ticks & 3;
    mark(stamp(&slots[k], -1));
    ticks++;
}

int main(void)
{
    unsigned char k, n = 0;
    int total;

    INTCON |= 0x80;
    while (ticks < 60) {
        if (n < 90) {
            INTCON &= 0x7F;
            mark(stamp(&slots[n & 3], 10));
            INTCON |= 0x80;
            n++;
        }
        for (k = 0; k < 20; k++)
            ;
    }
    INTCON &= 0x7F;
    CHECK(1, dup == 0);
    total = 0;
    for (k = 0; k < 4; k++)
        total += slots[k].val;
    CHECK(2, total == 10 * n - ticks);
    CHECK(3, stamp(&slots[0], 0) == (unsigned char)(100 + n + ticks));
    e2e_finish();
    return 0;
}
