/* e2e: runs=always families=qel14e chip=QL14EC13
   Structures of 302 bytes copied whole on a Qel14E chip of 13 banks. */
#include "bigcopy_cases.h"

int main(void)
{
    bigcopy_checks();
    e2e_finish();
    return 0;
}
