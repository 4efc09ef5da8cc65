/* e2e: runs=always
   The long forms of nestedcalls.c: a run-time routine's operand that holds
   another routine's operation, on either side and on both, and in a
   compound assignment. */
#include "e2e.h"

long lp = 40, lu = 100000, lx;

#define ULP ((unsigned long)lp)
#define ULU ((unsigned long)lu)

int main(void)
{
    CHECK(1, (lu - lp / 4) / 8 == 12498);
    CHECK(2, (lu * 3 - lp * 5) * 7 == 2098600L);
    CHECK(3, (lu % 7 + lp / 3) / 2 == 9);
    CHECK(4, lu / (lu / 9 - lp / 4) == 9);
    CHECK(5, (ULU - ULP / 3) / 1000 == 99);
    lx = 1000000;
    lx /= (lu - lp / 4);
    CHECK(6, lx == 10);
    e2e_finish();
    return 0;
}
