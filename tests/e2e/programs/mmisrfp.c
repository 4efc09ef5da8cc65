/* e2e: runs=always families=qel14,qel14e interrupt=1200/4007/24 cycles=6000000
   with=parts/mmisrfp_a.c,parts/mmisrfp_b.c an interrupt function in one
   module that calls, chosen in a switch, static functions of a third
   module through that module's const table, with long arithmetic inside,
   while main calls a function of that module through a pointer of its own
   and divides longs */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

volatile unsigned char events;
volatile long level = 5;
volatile unsigned char log_[16];

long scale3(long v, unsigned char e);
long (*volatile mine)(long, unsigned char) = scale3;

int main(void)
{
    unsigned int round;
    long v = 1000000L, r;
    unsigned char e, k;
    long expect = 5;

    INTCON |= 0x80;
    for (round = 0; round < 30000u; round++) {
        r = mine(v, 7);
        CHECK(1, r == 2999993L);
        CHECK(2, r / 1000 == 2999 && r % 1000 == 993);
        CHECK(3, (unsigned long)r * 3UL / 9UL == 999997UL);
        if (events >= 24)
            break;
    }
    INTCON &= 0x7F;
    CHECK(4, events == 24);
    for (e = 0; e < 24; e++) {
        k = (e & 7) == 0 || (e & 7) == 4 ? 0 : (e & 7) == 1 ? 1 : (e & 7) == 2 || (e & 7) == 5 ? 2 : 3;
        CHECK(5, log_[e & 15] == k || e < 8);
        if (k == 0)
            expect = expect + e * 1000L;
        else if (k == 1)
            expect = expect * (e + 1) / 2;
        else if (k == 2)
            expect = -expect - e;
        else
            expect = expect / (long)(e | 1) + 77777L;
    }
    CHECK(6, expect == level);
    e2e_finish();
    return 0;
}
