/* e2e: runs=always the Qel12-sized part of selforms.c: stores through a
   conditional pointer, signed division and remainder of negative bytes and
   words, and unsigned counters that pass through zero */
#include "e2e.h"

static int a, b;
static long la, lb;
static unsigned char sel;
static volatile signed char vsc = -7;
static volatile int vi = -1000;

static unsigned int count_down16(unsigned int from)
{
    unsigned int n = 0;
    do {
        n++;
    } while (from-- != 0);
    return n;
}

int main(void)
{
    unsigned char i;

    sel = 1;
    *(sel ? &a : &b) = 11;
    *(sel - 1 ? &a : &b) = 22;
    *(sel ? &la : &lb) -= 0x10000L;
    for (i = 0; i < 3; i++)
        (*(i & 1 ? &a : &b))++;
    CHECK(1, a == 12 && b == 24 && la == -0x10000L && lb == 0);

    CHECK(2, vsc / 2 == -3 && vsc % 2 == -1 && vsc / -2 == 3 && vsc % -2 == -1);
    CHECK(3, vi / 7 == -142 && vi % 7 == -6 && vi / -7 == 142 && vi % -7 == -6);

    i = 0;
    {
        unsigned char c = 4;
        do
            i++;
        while (c-- != 0);
    }
    CHECK(6, i == 5 && count_down16(0) == 1 && count_down16(299) == 300);
    e2e_finish();
    return 0;
}
