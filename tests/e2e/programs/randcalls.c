/* e2e: runs=always families=qel14,qel14e a destination and a value that both
   need a call (found by tests/e2e/randprog). The callees of one caller share
   their parameter areas, so the value's result, left in its callee's area,
   was overwritten by the arguments of the destination's call. (On Qel12 the
   same statements get message 712: no rule covers a destination that needs
   a call while the value is read from memory.) */
#include "e2e.h"

int a0[3] = {-32767, -4070, -1};
long la[3];
volatile unsigned char x1 = 8;
volatile int l1 = 85;
volatile long lv = 100000L;
unsigned long ua[5] = {3196021836UL, 6, 3695559101UL, 2147483647UL, 2427357657UL};
volatile unsigned char k126 = 126, k3 = 3;

static int f(int a) { return a + 1; }
static unsigned char h(unsigned char a) { return a - 6; }

int main(void)
{
    /* run-time routines on both sides: byte % in the index, int / in the value */
    a0[(unsigned char)x1 % 3u] = l1 / 3;
    CHECK(1, a0[2] == 28 && a0[0] == -32767 && a0[1] == -4070);
    /* functions of the program on both sides */
    a0[h(x1)] = f(l1);
    CHECK(2, a0[2] == 86);
    a0[h(x1) - 1] += f(l1) * l1;
    CHECK(3, a0[1] == -4070 + 86 * 85);
    /* a wider value and a shift by a variable count in the index */
    la[(unsigned char)(8u >> x1 % 5u)] = lv / l1;
    CHECK(4, la[1] == 1176L);
    la[x1 / 4u] = (long)f(l1) * lv;
    CHECK(5, la[2] == 8600000L);
    /* the value needs calls only inside its own index: the destination's
       index, left by its call, was overwritten by them (a0[2] was written) */
    ua[(unsigned char)(!k126) % 5u] = -(ua[k3 / 162u % 5u] ^ ua[4]);
    CHECK(6, ua[0] == 0xD12E1A6BUL && ua[2] == 3695559101UL);
    e2e_finish();
    return 0;
}
