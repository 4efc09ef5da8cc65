/* Runs the hand-written mul88 on pairs of edge and middle values. */
#include "e2e.h"

unsigned int prod;
extern void mul88(unsigned char a, unsigned char b);

static const unsigned char vals[] = {0, 1, 2, 3, 7, 15, 16, 85, 127, 128, 150, 200, 254, 255};

int main(void)
{
    unsigned char i, j;
    for (i = 0; i < sizeof vals; i++)
        for (j = 0; j < sizeof vals; j++) {
            prod = 0x5A5A;
            mul88(vals[i], vals[j]);
            CHECK(1, prod == (unsigned int)vals[i] * vals[j]);
        }
    e2e_finish();
    return 0;
}
