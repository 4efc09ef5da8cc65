/* e2e: runs=always families=qel14,qel14e interrupt=700/1303/60 cycles=6000000
   with=parts/mmisrhook_a.c an interrupt function that calls through a
   pointer set by another module's function to that module's static
   functions, while main runs functions of its own with parameters and
   autos: the frames of the functions the pointer reaches stay apart from
   main's */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

unsigned int (*volatile hook)(unsigned int, unsigned char);
volatile unsigned int hooked;
volatile unsigned char ticks;
void install(unsigned char which);

void interrupt isr(void)
{
    if (hook)
        hooked = hook(hooked, 4);
    ticks++;
}

static unsigned int work(unsigned int a, unsigned char b)
{
    unsigned int t = a;
    unsigned char k;
    for (k = 0; k < b; k++)
        t = t * 3 + k;
    return t;
}

static unsigned int work2(unsigned int a, unsigned char b)
{
    unsigned int t = work(a, b);
    return t ^ work(b, 2);
}

int main(void)
{
    unsigned int r, expect;
    unsigned char i, n;

    install(0);
    INTCON |= 0x80;
    while (ticks < 30) {
        r = work2(7, 5);
        CHECK(1, r == ((((((7u * 3) * 3 + 1) * 3 + 2) * 3 + 3) * 3 + 4) ^ ((5u * 3) * 3 + 1)));
    }
    INTCON &= 0x7F;
    n = ticks;
    install(1);
    INTCON |= 0x80;
    while (ticks < 60)
        CHECK(2, work(1, 3) == 32);
    INTCON &= 0x7F;
    expect = 0;
    for (i = 0; i < 60; i++)
        expect = i < n ? expect + 18 : expect * 4 - 4;
    CHECK(3, hooked == expect);
    INTCON |= 0x80;
    e2e_finish();
    return 0;
}
