/* e2e: runs=always families=qel14,qel14e ceil, floor and modf keep the
   sign of a zero result in the 24-bit double */
#include "e2e.h"
#include "negzero_cases.h"

int main(void)
{
    CHECK(1, sizeof(double) == 3);
    negZeroChecks();
    e2e_finish();
    return 0;
}
