/* e2e: runs=always a program whose only function pointers are never given a
   function: its table holds just the null entry, and the guarded calls
   (arguments with effects, results of each size, a member of a structure
   over 8 bytes) are skipped */
#include "e2e.h"

void (*on_tick)(void);
unsigned char (*filter)(unsigned char);
long (*scale)(long, unsigned char);
struct reading {
    int value;
    unsigned char flags;
};
struct reading (*sample)(void);
/* Its result would be read at address 0: on Qel12 the member falls in the
   btemp area. */
struct big {
    long a, b, c;
};
static struct big (*hook)(long);

volatile unsigned char zero;
volatile unsigned char ticks = 1;
volatile long total = 5;
struct reading last = {3, 4};

int main(void)
{
    unsigned char n = 0;

    if (on_tick)
        on_tick();
    if (filter)
        ticks = filter(++n);
    if (scale)
        total = scale(total, n++);
    if (sample)
        last = sample();
    if (zero)
        ((void (*)(void))0)();
    if (zero == 2)
        total = hook(total).c;
    CHECK(1, n == 0 && ticks == 1 && total == 5);
    CHECK(2, last.value == 3 && last.flags == 4);
    e2e_finish();
    return 0;
}
