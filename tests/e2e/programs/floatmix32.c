/* e2e: runs=always families=qel14,qel14e options=--float=32,--double=32
   32-bit floats and doubles converted to integers of every size, at the
   limits of each and with fractions toward zero (the float routines outgrow a Qel12 chip) */
#define FLOATMIX_TO_INTEGER
#include "e2e.h"
#include "floatmix_cases.h"

int main(void)
{
    CHECK(1, sizeof(float) == 4 && sizeof(double) == 4);
    floatMixChecks();
    e2e_finish();
    return 0;
}
