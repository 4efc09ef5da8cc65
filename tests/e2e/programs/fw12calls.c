/* e2e: runs=always families=qel12
   Nested calls with return values, a long scaled in a loop, range checks
   of longs and an operator switch. */
#include "e2e.h"

/* Three call levels below main: warning 1393 is expected past two. */
unsigned char lo(unsigned char x) { return x ^ 0x5A; }
unsigned char mid(unsigned char a, unsigned char b) { return lo(a) + b; }

unsigned long acc;
unsigned long lscale(unsigned long v, unsigned char k)
{
    while (k--) v += v >> 1;
    return v;
}

int cmp16(int a, int b)
{
    if (a < b) return -1;
    return a > b;
}

unsigned char between(unsigned long v, unsigned long lo, unsigned long hi)
{
    return v >= lo && v <= hi;
}

unsigned char sel(unsigned char op, unsigned char a, unsigned char b)
{
    switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '&': return a & b;
    case '|': return a | b;
    case '^': return a ^ b;
    case '<': return a << (b & 7);
    case '>': return a >> (b & 7);
    default: return 0xEE;
    }
}

int main(void)
{
    CHECK(1, mid(0x5A, 3) == 3 && mid(0, 1) == 0x5B);
    acc = lscale(1000, 3);
    CHECK(2, acc == 3375);
    CHECK(3, cmp16(-5, 3) == -1 && cmp16(300, -300) == 1 && cmp16(7, 7) == 0);
    CHECK(4, between(70000UL, 65536UL, 70000UL) && !between(65535UL, 65536UL, 70000UL));
    CHECK(5, sel('+', 200, 100) == 44 && sel('-', 1, 2) == 255 && sel('<', 3, 4) == 48);
    CHECK(6, sel('>', 0x80, 7) == 1 && sel('?', 1, 1) == 0xEE && sel('^', 0xF0, 0xFF) == 0x0F);
    e2e_finish();
    return 0;
}
