/* e2e: families=qel14 warning=1393 runs=always
   A main line seven calls deep fits the eight return-stack levels of a Qel14
   chip, but an interrupt that calls two functions deep lands on top of it:
   the compiler says the program needs more levels than the chip has. */
#include "e2e.h"

volatile unsigned char seed = 3;
volatile unsigned char r, q;

static unsigned char b7(unsigned char x) { return x + 10; }
static unsigned char b6(unsigned char x) { return b7(x + 1) + 1; }
static unsigned char b5(unsigned char x) { return b6(x + 1) + 1; }
static unsigned char b4(unsigned char x) { return b5(x + 1) + 1; }
static unsigned char b3(unsigned char x) { return b4(x + 1) + 1; }
static unsigned char b2(unsigned char x) { return b3(x + 1) + 1; }
static unsigned char b1(unsigned char x) { return b2(x + 1) + 1; }
static unsigned char i2(unsigned char x) { return x ^ seed; }
static unsigned char i1(unsigned char x) { return i2(x) + 1; }

void interrupt isr(void)
{
    q = i1(seed);
}

int main(void)
{
    r = b1(seed);
    e2e_finish();
    return 0;
}
