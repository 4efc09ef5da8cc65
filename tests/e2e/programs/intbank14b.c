/* e2e: runs=always families=qel14 chip=QL14B40 interrupt=3000 an interrupt
   that comes while main works in bank 1 on a chip without common RAM: the
   interrupt entry saves W at an offset that is RAM, and reserved, in every
   bank, so the byte it writes before it selects bank 0 is no other object's
   and W comes back from the same byte */
#include "intbank14.h"

int main(void)
{
    run();
    return 0;
}
