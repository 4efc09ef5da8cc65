/* e2e: families=qel12 warning=1393 runs=always
   A run-time routine (here the remainder) called from a function two calls
   deep takes a third return-stack level, which a Qel12 chip lacks. */
#include "e2e.h"

volatile unsigned char k = 7;
int g2 = 5;
volatile int r;

static int h0(int x) { return (int)(k % 3u) + g2 + x; }
static int f1(void) { return h0(1); }

int main(void)
{
    r = f1();
    e2e_finish();
    return 0;
}
