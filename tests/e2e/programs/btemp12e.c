/* e2e: families=qel12 chip=QL12E25 runs=always
   The cases of btemp12_cases.h on QL12E25. */
#include "btemp12_cases.h"

void main(void)
{
    RUN_ALL();
    e2e_finish();
}
