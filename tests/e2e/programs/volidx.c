/* e2e: runs=always
   A wider member changed in place through an address that reads a
   volatile index: the index is read once into a temporary, so the address
   may be worked out again for the store (712 on every family). */
#include "e2e.h"

struct pt {
    unsigned char c;
    unsigned int w;
    unsigned char d;
} ps[2];
volatile unsigned char n = 1;

int main(void)
{
    ps[1].w = 3;
    ps[n].w <<= 2;
    CHECK(1, ps[1].w == 12 && ps[0].w == 0);
    ps[n].w |= 0x1001;
    CHECK(2, ps[1].w == 0x100D);
    ps[n - 1].d += n;
    CHECK(3, ps[0].d == 1 && ps[1].d == 0);
    e2e_finish();
    return 0;
}
