/* e2e: error=1089 runs=always a recursive call chain is refused by the compiler */
#include "e2e.h"

volatile unsigned char n = 5;

static unsigned int fact(unsigned char k)
{
    if (k < 2)
        return 1;
    return k * fact(k - 1);
}

int main(void)
{
    CHECK(1, fact(n) == 120);
    e2e_finish();
    return 0;
}
