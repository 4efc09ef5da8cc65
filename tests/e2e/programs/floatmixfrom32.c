/* e2e: runs=always families=qel14,qel14e options=--float=32,--double=32
   integers of every size converted to 32-bit floats and doubles, rounded
   to nearest with ties to even, and compared with them (the float routines outgrow a Qel12 chip) */
#define FLOATMIX_FROM_INTEGER
#include "e2e.h"
#include "floatmix_cases.h"

int main(void)
{
    CHECK(1, sizeof(float) == 4 && sizeof(double) == 4);
    floatMixChecks();
    e2e_finish();
    return 0;
}
