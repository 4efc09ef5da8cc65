/* e2e: runs=always families=qel12
   A bit stored through a pointer into another bank (a sample log filled
   from a pin or a bit variable): the bit was read after FSR held the
   destination, and selecting the bit's bank in FSR moved the store into
   bank 0. */
#include <qel.h>
#include "e2e.h"

bit line;
unsigned char small[4];
unsigned char log[14], n;

int main(void)
{
    unsigned char i;
    GPIO = 0x01;
    line = 1;
    for (i = 0; i < 4; i++) {
        log[n++] = GP0;
        log[n++] = line;
        small[i] = i;
        GP0 = !GP0;
        line = !line;
    }
    CHECK(1, log[0] == 1 && log[1] == 1 && log[2] == 0 && log[3] == 0);
    CHECK(2, log[6] == 0 && log[7] == 0 && n == 8);
    CHECK(3, small[0] == 0 && small[1] == 1 && small[3] == 3);
    e2e_finish();
    return 0;
}
