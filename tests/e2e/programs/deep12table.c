/* e2e: families=qel12 warning=1393 runs=always
   A const table read in a function two calls deep: the read is a call into
   the table, a third return-stack level that a Qel12 chip lacks. */
#include "e2e.h"

const int ct0[3] = {85, 8, 6};
volatile unsigned char k = 1;
int g2 = 5;
volatile int r;

static int h0(int x) { return ct0[k] + g2 + x; }
static int f1(void) { return h0(1); }

int main(void)
{
    r = f1();
    e2e_finish();
    return 0;
}
