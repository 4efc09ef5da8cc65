/* e2e: runs=always families=qel14,qel14e
   24-bit floats in compound assignments with integers through pointers,
   members and elements indexed by variables (the float routines outgrow a Qel12 chip) */
#define FLOATMIX_OPERATIONS
#include "e2e.h"
#include "floatmix_cases.h"

int main(void)
{
    CHECK(1, sizeof(float) == 3 && sizeof(double) == 3);
    floatMixChecks();
    e2e_finish();
    return 0;
}
