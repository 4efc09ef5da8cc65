/* e2e: families=qel12 runs=always
   Qel12's share of structidx.c (the data memory holds no more): members of
   an array of 6-byte structures reached with a variable index, whose
   address needs a run-time multiply. A byte member is stored through an
   address that waits in a btemp byte; a wider member changed in place is
   read, changed and stored back. */
#include "e2e.h"

struct item {
    unsigned char key;
    int value;
    unsigned char a, b, tail;
};

struct item items[2];
volatile unsigned char vi = 1;

int main(void)
{
    unsigned char i;

    for (i = 0; i < 2; i++) {
        items[i].value = 300 * i;
        items[i].tail = i + 7;
    }
    for (i = 0; i < 2; i++)
        CHECK(1, items[i].value == 300 * i && items[i].tail == i + 7);
    for (i = 0; i < 2; i++) {
        items[i].value |= 0x1001;
        items[i].value <<= 2;
    }
    CHECK(2, items[0].value == 0x4004 && items[1].value == (0x112D << 2));
    i = vi;
    items[i].key = vi;
    items[i].value ^= 0x4000;
    CHECK(3, items[1].value == (0x012D << 2) && items[1].key == 1 && items[0].key == 0);
    e2e_finish();
    return 0;
}
