/* Runs the hand-written copy16: its table holds 1 to 16. */
#include "e2e.h"

unsigned char to16[16];
unsigned char after16 = 0x77;
extern void copy16(void);

int main(void)
{
    unsigned char i;
    for (i = 0; i < 16; i++)
        to16[i] = 0;
    copy16();
    for (i = 0; i < 16; i++)
        CHECK(1, to16[i] == i + 1);
    CHECK(2, after16 == 0x77);
    e2e_finish();
    return 0;
}
