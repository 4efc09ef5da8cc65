/* e2e: families=qel12 chip=QL12A05 runs=always
   The cases of cread12_cases.h on QL12A05 (one bank). */
#include "cread12_cases.h"

int main(void)
{
    RUN_ALL();
    e2e_finish();
    return 0;
}
