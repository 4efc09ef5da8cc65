/* e2e: runs=always families=qel14,qel14e
   sqrt, fabs, floor, ceil and fmod on ordinary arguments of a 24-bit
   double (the float routines outgrow a Qel12 chip) */
#define FLOATMIX_MATH
#include "e2e.h"
#include "floatmix_cases.h"

int main(void)
{
    CHECK(1, sizeof(float) == 3 && sizeof(double) == 3);
    floatMixChecks();
    e2e_finish();
    return 0;
}
