/* Runs the hand-written bytesum on two fillings (the sum wraps). */
#include "e2e.h"

unsigned char bytes[8] = {1, 2, 3, 4, 250, 6, 7, 8};
unsigned char bsum;
extern void bytesum(void);

int main(void)
{
    unsigned char i;
    bytesum();
    CHECK(1, bsum == (unsigned char)281);
    for (i = 0; i < 8; i++)
        bytes[i] = (unsigned char)(0xF0 + i * 3);
    bytesum();
    CHECK(2, bsum == (unsigned char)(8 * 0xF0 + 3 * 28));
    e2e_finish();
    return 0;
}
