/* e2e: runs=always families=qel14e chip=QL14EF32 arrays of 100 to 400 bytes
   in the linear memory of the largest Qel14E chip (32 banks), indexed by
   constants and variables */
#include "linear_cases.h"

int main(void)
{
    linear_checks();
    e2e_finish();
    return 0;
}
