/* e2e: runs=always
   Four-byte stores and compound assignments through pointers that may
   reach data memory or program memory (see mixedwide.c for two bytes). */
#include "e2e.h"

bank1 unsigned char before = 0x11;
bank1 long lram = 5;
bank1 unsigned char after = 0x33;
const long ltab[2] = {70000L, 80000L};
volatile unsigned char sel = 1;

static long *lpick(unsigned char s) { return s ? &lram : (long *)ltab; }

static void ram(void)
{
    long *q = lpick(sel);
    *q = 0x12345678L;
    CHECK(1, lram == 0x12345678L && before == 0x11 && after == 0x33);
    *q -= 0x10000L;
    q[0] |= 0x80000000L;
    CHECK(2, lram == (long)0x92335678L && before == 0x11 && after == 0x33);
}

static void rom(void)
{
    long *q = lpick(0);
    *q = 0x12345678L;
    q[1] += 5;
    q[0] = q[1] + 1;
    CHECK(3, q[0] == 70000L && ltab[1] == 80000L);
    CHECK(4, lram == (long)0x92335678L && before == 0x11 && after == 0x33);
}

int main(void)
{
    ram();
    rom();
    e2e_finish();
    return 0;
}
