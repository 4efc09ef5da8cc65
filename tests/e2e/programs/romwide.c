/* Wider values read from program memory through pointers indexed by a
   variable, and a byte member changed through a structure pointer by a value
   read through the same pointer.
   e2e: runs=always */
#include "e2e.h"

const unsigned int wrom[3] = {0x1111, 0xBEEF, 0x8001};
const unsigned long lrom[2] = {0x12345678, 0xCAFEF00D};
const unsigned int *wr;
const unsigned long *lr;
unsigned char i = 1;
unsigned int v;
unsigned long l;
struct pair { unsigned char lo, hi; } pr, *pp;

void main(void)
{
    wr = wrom;
    v = wr[i];
    CHECK(1, v == 0xBEEF);
    v = wr[i + 1] + 1;
    CHECK(2, v == 0x8002);
    lr = lrom;
    l = lr[i];
    CHECK(3, l == 0xCAFEF00D);
    pr.lo = 5;
    pr.hi = 200;
    pp = &pr;
    pp->hi += pp->lo + 3;
    CHECK(4, pr.hi == 208 && pr.lo == 5);
    pp->lo ^= pp->hi & 0x1F;
    CHECK(5, pr.lo == 21);
    e2e_finish();
}
