/* e2e: families=qel12 runs=always
   A const table read and a run-time routine one call deep fit in a Qel12
   chip's two return-stack levels: the call into the table and the routine
   take the second. */
#include "e2e.h"

const int ct0[3] = {85, 8, 6};
volatile unsigned char k = 7;
int g2 = 5;

static int f1(int x) { return ct0[k % 3u] + g2 + x; }

int main(void)
{
    CHECK(1, f1(1) == 14);
    k = 3;
    CHECK(2, f1(2) == 92);
    e2e_finish();
    return 0;
}
