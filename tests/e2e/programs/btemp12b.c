/* e2e: families=qel12 chip=QL12B10 runs=always
   The cases of btemp12_cases.h on QL12B10. */
#include "btemp12_cases.h"

void main(void)
{
    RUN_ALL();
    e2e_finish();
}
