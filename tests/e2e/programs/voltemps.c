/* e2e: runs=always a volatile word changed in place by a call's value, the
   call's argument the old value of another volatile word's step, after a
   statement that changed a volatile word through a temporary of its own:
   each value keeps a temporary of its own */
#include "e2e.h"

struct S { unsigned char m8; unsigned int m16; };

unsigned char i = 5;
unsigned char j = 3;
unsigned char A8[4] = {182, 147, 142, 171};
volatile unsigned int VA16[2] = {127, 208};
volatile struct S vst = {7, 8};
volatile struct S *pvs = &vst;

static unsigned int f(unsigned int a, unsigned int b) { return (unsigned int)(a * 3 + b); }

int main(void)
{
    vst.m16 += 82;
    VA16[(j--) & 1] += f(148 - A8[i & 3]--, pvs->m16--);
    CHECK(1, j == 2 && A8[1] == 146 && vst.m16 == 89);
    CHECK(2, VA16[1] == 301 && VA16[0] == 127);
    e2e_finish();
}
