/* e2e: runs=always volatile counters of two and four bytes changed in
   place and their new or old values read in the same expression (a tick
   counter counted down and compared, a sequence number taken and
   advanced): each is read and written once */
#include "e2e.h"

struct timer {
    unsigned char id;
    volatile unsigned int count;
};

static volatile unsigned int down = 3;
static volatile unsigned long ticks = 0xFFFFUL;
static volatile int level = -1;
static volatile unsigned int slots[3] = {1, 2, 0};
static struct timer timers[2] = {{1, 2}, {2, 0x100}};
static unsigned char fired;

static void tick(struct timer *t)
{
    if (--t->count == 0)
        fired++;
}

static unsigned char expire(unsigned char i)
{
    if (--slots[i] == 0)
        return 1;
    return 0;
}

int main(void)
{
    unsigned int seq;
    unsigned long l;
    unsigned char n = 0, i;

    while (--down != 0)
        n++;
    CHECK(1, n == 2 && down == 0);
    if (--down == 0xFFFF)
        n = 9;
    CHECK(2, n == 9);
    seq = down++;
    CHECK(3, seq == 0xFFFF && down == 0);
    seq = ++down + 1;
    CHECK(4, seq == 2 && down == 1);
    l = ++ticks;
    CHECK(5, l == 0x10000UL && ticks == 0x10000UL);
    CHECK(6, ticks-- == 0x10000UL && ticks == 0xFFFFUL);
    if ((ticks += 0x10001UL) == 0x20000UL)
        n = 10;
    CHECK(7, n == 10);
    CHECK(8, ++level == 0 && (level -= 5) < 0 && level == -5);
    CHECK(9, expire(0) == 1 && expire(1) == 0 && expire(1) == 1 && expire(2) == 0 && slots[2] == 0xFFFF);
    for (i = 0; i < 2; i++)
        tick(&timers[0]);
    CHECK(10, fired == 1 && timers[0].count == 0);
    for (seq = 0; seq < 0x100; seq++)
        tick(&timers[1]);
    CHECK(11, fired == 2 && timers[1].count == 0 && timers[1].id == 2);
    e2e_finish();
    return 0;
}
