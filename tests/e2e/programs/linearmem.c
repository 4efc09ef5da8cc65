/* e2e: runs=always families=qel14e arrays of 100 to 400 bytes in the linear
   memory of a Qel14E chip of 13 banks, indexed by constants and variables */
#include "linear_cases.h"

int main(void)
{
    linear_checks();
    e2e_finish();
    return 0;
}
