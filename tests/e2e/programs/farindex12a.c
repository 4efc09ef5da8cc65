/* e2e: families=qel12 chip=QL12A05 runs=always
   The cases of farindex12_cases.h on QL12A05. */
#define FEW_CASES 1
#include "farindex12_cases.h"

int main(void)
{
    RUN_ALL();
    e2e_finish();
    return 0;
}
