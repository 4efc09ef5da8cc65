/* e2e: families=qel12 warning=1393 runs=always
   A call chain three calls deep needs three return-stack levels: a Qel12
   chip has two, and the compiler says so. */
#include "e2e.h"

volatile unsigned char k = 1;
volatile int r;

static int h0(int x) { return k + x; }
static int g1(int x) { return h0(x) + 1; }
static int f1(void) { return g1(1); }

int main(void)
{
    r = f1();
    e2e_finish();
    return 0;
}
