/* e2e: runs=always
   A wider member changed in place through an address that reads a
   volatile index: the index is read once into a temporary, so the address
   may be worked out again for the store (712 on every family). A long
   element changed by an operator that has no in-place form is read,
   computed on and stored back through the address worked out twice. */
#include "e2e.h"

struct pt {
    unsigned char c;
    unsigned int w;
    unsigned char d;
} ps[2];
volatile unsigned char n = 1;
long larr[4];
long lg = 0x12345678;

int main(void)
{
    ps[1].w = 3;
    ps[n].w <<= 2;
    CHECK(1, ps[1].w == 12 && ps[0].w == 0);
    ps[n].w |= 0x1001;
    CHECK(2, ps[1].w == 0x100D);
    ps[n - 1].d += n;
    CHECK(3, ps[0].d == 1 && ps[1].d == 0);
    larr[2] = 0x100;
    larr[n + 1] |= lg;
    CHECK(4, larr[2] == 0x12345778 && larr[1] == 0 && larr[3] == 0);
    larr[n] = 0x0F0F0F0F;
    larr[n] &= lg;
    CHECK(5, larr[1] == 0x02040608);
    larr[n] ^= lg;
    CHECK(6, larr[1] == 0x10305070);
    larr[n + 1] <<= 1;
    CHECK(7, larr[2] == 0x2468AEF0 && larr[1] == 0x10305070);
    larr[n] >>= 4;
    CHECK(8, larr[1] == 0x01030507);
    e2e_finish();
    return 0;
}
