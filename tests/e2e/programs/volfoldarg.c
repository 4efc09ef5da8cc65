/* e2e: runs=always a volatile word read through a computed address in a
   value that folds to a constant (x * 0, x & 0, x % 1, a comparison the
   fold decides): the read stays, ahead of the call whose argument it was
   (712 on every family), and the constant is what the callee, the store,
   the return or the comparison gets */
#include "e2e.h"

volatile unsigned int va[2] = {0x1234, 0xA5C3};
volatile long vl[2] = {0x12345678L, -2L};
volatile unsigned int *pv = va;
struct S { unsigned char c; unsigned int w; };
volatile struct S vs[2] = {{1, 0x4321}, {2, 0x8765}};
unsigned char i = 1, ub;

unsigned int r, r2;
long rl;
unsigned char calls;

void h(unsigned int x) { r = x; ++calls; }
void g(long x) { rl = x; ++calls; }
void h2(unsigned int a, unsigned int b) { r = a; r2 = b; ++calls; }
unsigned int plus1(unsigned int x) { ++calls; return x + 1; }

unsigned int timesZero(void) { return va[i] * 0 + 5; }
long maskZero(void) { return vl[i] & 0L; }

int main(void)
{
    unsigned int u;

    /* A call's argument. */
    r = 0xFFFF;
    h(va[i] * 0);
    CHECK(1, r == 0);
    rl = -1L;
    g(va[i] & 0L);
    CHECK(2, rl == 0);
    h(va[i] * 0 + 3);
    CHECK(3, r == 3);
    h(0 * va[i] + (va[i] & 0));
    CHECK(4, r == 0);
    g(vl[i] * 0 + 4);
    CHECK(5, rl == 4);
    h(va[i] % 1 + 6);
    CHECK(6, r == 6);
    h((va[i] & 0) != 0);
    CHECK(7, r == 0);
    h(va[i] * 0 == 0);
    CHECK(8, r == 1);
    CHECK(9, calls == 8);

    /* Among other arguments, through a pointer and a member, nested. */
    h2(va[i] * 0, 0x5A5A);
    CHECK(10, r == 0 && r2 == 0x5A5A);
    h2(0x1111, va[i] * 0 + 2);
    CHECK(11, r == 0x1111 && r2 == 2);
    h(pv[i] * 0 + 7);
    CHECK(12, r == 7);
    h(vs[i].w & 0);
    CHECK(13, r == 0);
    h(plus1(va[i] * 0));
    CHECK(14, r == 1);

    /* The read's index steps once. */
    i = 0;
    h(va[i++] * 0 + 9);
    CHECK(15, r == 9 && i == 1);

    /* A store, a return value and a comparison operand. */
    u = va[i] * 0 + 8;
    CHECK(16, u == 8);
    CHECK(17, timesZero() == 5 && maskZero() == 0);
    u = plus1(va[i] * 0) + 1;
    CHECK(18, u == 2);
    u = 0;
    if (plus1(va[i] & 0) != 1 || va[i] * 0 != u)
        u = 0xBAD;
    CHECK(19, u == 0);

    /* Inside the operand of "&&" and "?" that is not worked out. */
    calls = 0;
    ub = 0;
    u = ub && plus1(va[i] * 0);
    CHECK(20, u == 0 && calls == 0);
    u = ub ? plus1(va[i] * 0) : 4;
    CHECK(21, u == 4 && calls == 0);
    ub = 1;
    u = ub && plus1(va[i] * 0);
    CHECK(22, u == 1 && calls == 1);
    u = ub ? plus1(va[i] & 0) + 6 : 4;
    CHECK(23, u == 7 && calls == 2);
    CHECK(24, va[0] == 0x1234 && va[1] == 0xA5C3 && vl[1] == -2L);

    e2e_finish();
    return 0;
}
