/* e2e: runs=always families=qel12
   16- and 32-bit tick counters, their carries, wrap-around compares and
   byte extraction. */
#include "e2e.h"

unsigned int ticks;
unsigned long uptime;
unsigned char ovf;

void tick(void)
{
    if (++ticks == 0) ovf++;
    uptime++;
}

unsigned char later(unsigned long a, unsigned long b)
{
    return (long)(a - b) > 0;
}

int main(void)
{
    unsigned int n;
    unsigned long deadline;
    ticks = 0xFFF0;
    uptime = 0x0000FFF0UL;
    for (n = 0; n < 0x20; n++) tick();
    CHECK(1, ticks == 0x0010 && ovf == 1);
    CHECK(2, uptime == 0x00010010UL);
    CHECK(3, uptime > 0xFFFFUL && !(uptime < 0x10000UL) && uptime != 0x10011);
    uptime = 0xFFFFFFFEUL;
    deadline = uptime + 5;
    CHECK(4, deadline == 3 && later(deadline, uptime) && !later(uptime, deadline));
    uptime += 0x01020304UL;
    CHECK(5, uptime == 0x01020302UL);
    uptime -= 0x02000000UL;
    CHECK(6, uptime == 0xFF020302UL && (uptime >> 24) == 0xFF);
    n = (unsigned int)(uptime >> 8);
    CHECK(7, n == 0x0203);
    CHECK(8, (unsigned char)(uptime >> 16) == 2);
    if (ticks >= 0x10 && ticks <= 0x10) ticks = 0x1234;
    CHECK(9, ticks == 0x1234 && (ticks & 0xFF00) == 0x1200 && ticks > 0x1233 && ticks < 0x1235);
    uptime = ticks;
    uptime <<= 12;
    CHECK(10, uptime == 0x1234000UL);
    e2e_finish();
    return 0;
}
