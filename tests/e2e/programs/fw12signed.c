/* e2e: runs=always families=qel12
   Signed char arithmetic and comparisons, and shifts by variable counts. */
#include "e2e.h"

signed char a, b, t[4] = {-5, 100, -100, 0};

signed char clamp(signed char v, signed char lo, signed char hi)
{
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

signed char absd(signed char x, signed char y)
{
    return x > y ? x - y : y - x;
}

int main(void)
{
    unsigned char i, n, v;
    unsigned int w;
    a = -100; b = 27;
    CHECK(1, a < b && !(a > b) && a <= -100 && b >= 27);
    CHECK(2, clamp(-120, -50, 50) == -50 && clamp(60, -50, 50) == 50 && clamp(-7, -50, 50) == -7);
    CHECK(3, absd(a, b) == 127);
    a = -128;
    CHECK(4, a < 0 && a / 2 == -64 && a % 3 == -2);
    a = -7; b = 2;
    CHECK(5, a / b == -3 && a % b == -1 && a >> 1 == -4);
    a = t[0] * t[2] / 10;
    CHECK(6, a == 50);
    n = 0;
    for (i = 0; i < 4; i++) if (t[i] < 0) n++;
    CHECK(7, n == 2);
    /* shifts by a variable count */
    v = 0x81; n = 3;
    CHECK(8, (unsigned char)(v << n) == 0x08 && (v >> n) == 0x10);
    w = 0x8421;
    n = 5;
    CHECK(9, (w >> n) == 0x0421 && (unsigned int)(w << n) == 0x8420);
    n = 0;
    CHECK(10, (w >> n) == w && (v << n) == v);
    a = -64; n = 2;
    CHECK(11, (a >> n) == -16);
    n = 12;
    CHECK(12, (w >> n) == 8 && (unsigned int)(w << n) == 0x1000);
    e2e_finish();
    return 0;
}
