/* e2e: families=qel12 chip=QL12A05 runs=always
   Cases of btemp12_cases.h on QL12A05, as many as its 512 words hold (and
   with constant data the one-byte pointers reach). */
#include "btemp12_cases.h"

void main(void)
{
    reads4();
    compare4();
    e2e_finish();
}
