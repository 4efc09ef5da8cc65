/* e2e: runs=always
   Wider values read through two-byte pointers that may reach data memory or
   program memory (on Qel12 no rule read 2 to 4 bytes through them: 712). */
#include "e2e.h"

const int ktab[3] = {0x1234, -2, 0x1ABC};
int ram[3] = {7, 0x2345, -300};
const short long ktri[2] = {0x102030, 0x405060};
short long rtri[2] = {0x0A0B0C, 0x0D0E0F};
const long klong[2] = {0x11223344, 0x55667788};
long rlong[2] = {-5, 0x0BADCAFE};
volatile unsigned char sel = 1, vi = 2;
volatile int x;
volatile short long y;
volatile long z;

static int pick(unsigned char s, unsigned char i)
{
    const int *p = s ? ktab : ram;
    return p[i];
}

int main(void)
{
    const int *p = sel ? ktab : ram;
    const short long *q = sel ? ktri : rtri;
    const long *r = sel ? klong : rlong;
    unsigned char i = vi;
    x = *p;
    CHECK(1, x == 0x1234);
    x = p[i];
    CHECK(2, x == 0x1ABC);
    y = q[i - 1];
    CHECK(3, y == 0x405060);
    z = *r;
    CHECK(4, z == 0x11223344);
    z = r[i - 1];
    CHECK(5, z == 0x55667788);
    p = sel - 1 ? ktab : ram;
    q = sel - 1 ? ktri : rtri;
    r = sel - 1 ? klong : rlong;
    x = p[i - 1];
    CHECK(6, x == 0x2345);
    x = *p + p[i];
    CHECK(7, x == -293);
    y = *q;
    CHECK(8, y == 0x0A0B0C);
    z = r[i - 1];
    CHECK(9, z == 0x0BADCAFE);
    z = *r;
    CHECK(10, z == -5);
    CHECK(11, pick(0, i) == -300 && pick(1, 1) == -2);
    e2e_finish();
    return 0;
}
