/* e2e: families=qel12 chip=QL12E25 runs=always
   The cases of farindex12_cases.h on QL12E25. */
#define FAR_PAD 110
#include "farindex12_cases.h"

int main(void)
{
    RUN_ALL();
    e2e_finish();
    return 0;
}
