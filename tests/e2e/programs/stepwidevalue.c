/* e2e: runs=always a value that stores a wider object first (a long or an
   int changed in place or assigned, then narrowed), stored through an
   address whose index steps: the step, the wider store and the narrowed
   value all come out right */
#include "e2e.h"

unsigned char va[4];
volatile unsigned char vva[4];
unsigned long a32[2];
unsigned int a16[2];
unsigned long *pl = &a32[1];
unsigned char i, j, x;

int main(void)
{
    i = 2;
    j = 1;
    a32[1] = 0x12345678UL;
    va[--i & 3] = (unsigned char)(a32[j-- & 1] ^= 1);
    CHECK(1, i == 1 && j == 0 && va[1] == 0x79 && a32[1] == 0x12345679UL && a32[0] == 0);
    vva[--i & 3] = (unsigned char)(a32[j-- & 1] ^= 0x101);
    CHECK(2, i == 0 && j == 0xFF && vva[0] == 0x01 && a32[0] == 0x101 && a32[1] == 0x12345679UL);
    va[--i & 3] = (unsigned char)(a32[j & 1] = 0xA5A5UL);
    CHECK(3, i == 0xFF && va[3] == 0xA5 && a32[1] == 0xA5A5UL);
    x = va[--i & 3] = (unsigned char)(a32[j & 1] += 0x1FF);
    CHECK(4, i == 0xFE && x == 0xA4 && va[2] == 0xA4 && a32[1] == 0xA7A4UL);
    va[++i & 3] += (unsigned char)(a16[j & 1] += 0x1FF);
    CHECK(5, i == 0xFF && a16[1] == 0x1FF && va[3] == 0xA4);
    a16[i-- & 1] = (unsigned int)(a32[0] ^= 0x10001UL);
    CHECK(6, i == 0xFE && a16[1] == 0x0100 && a32[0] == 0x10100UL);
    vva[--i & 3] = (unsigned char)(*pl = 0x77UL);
    CHECK(7, i == 0xFD && vva[1] == 0x77 && a32[1] == 0x77UL);
    e2e_finish();
    return 0;
}
