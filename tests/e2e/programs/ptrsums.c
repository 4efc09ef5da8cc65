/* e2e: runs=always words and longs added into sums as they are read through
   a pointer, with the sums and the values in different banks */
#include "e2e.h"

#pragma addrqual require

bank1 unsigned long lsum;
bank1 unsigned int wsum;
bank1 long ssum;
bank2 unsigned long lvals[3];
bank3 unsigned int wvals[4];
volatile unsigned char n3 = 3, n4 = 4;

int main(void)
{
    unsigned char i;
    unsigned long *p;

    lvals[0] = 0x00FFFFFFul;
    lvals[1] = 0x00000001ul;
    lvals[2] = 0xFF0000FFul;
    wvals[0] = 0x00FF;
    wvals[1] = 0xFF01;
    wvals[2] = 0x0100;
    wvals[3] = 0x8000;
    lsum = 0xFFul;
    for (i = 0; i < n3; i++)
        lsum += lvals[i];
    /* 0xFF + 0x00FFFFFF + 1 + 0xFF0000FF: carries through every byte */
    CHECK(1, lsum == 0x000001FEul);
    wsum = 0xFF00;
    for (i = 0; i < n4; i++)
        wsum += wvals[i];
    CHECK(2, wsum == 0x8000u);
    /* the sum read back through a pointer into itself */
    p = &lsum;
    lsum = 0x40302010ul;
    lsum += *p;
    CHECK(3, lsum == 0x80604020ul);
    ssum = -1;
    ssum += (long)lvals[1];
    CHECK(4, ssum == 0);
    e2e_finish();
    return 0;
}
