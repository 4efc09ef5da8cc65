/* e2e: families=qel12 chip=QL12E25 runs=always
   The cases of farindex12_cases.h with indexes worked out by calls on
   QL12E25. */
#define FAR_PAD 110
#define FEW_CASES 1
#define INDEX_CALLS 1
#include "farindex12_cases.h"

int main(void)
{
    RUN_ALL();
    e2e_finish();
    return 0;
}
