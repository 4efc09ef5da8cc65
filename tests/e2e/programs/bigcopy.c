/* e2e: runs=always families=qel14e chip=QL14EF32
   Structures of 302 bytes copied whole on the largest Qel14E chip, an
   element of an array of two among them. */
#include "bigcopy_cases.h"

int main(void)
{
    bigcopy_checks();
    e2e_finish();
    return 0;
}
