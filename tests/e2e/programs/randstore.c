/* e2e: runs=always a store whose address and value both need a call
   (found by the random-program tester, tests/e2e/randprog): the value came
   back in its routine's parameter area and was read from there only after
   the address's call, which shares that memory */
#include "e2e.h"

unsigned char g1 = 2;
unsigned int a1[4] = {6, 5, 7, 51262};
const char cs0[] = "i ZE,L0e";
volatile unsigned char k = 3;
volatile unsigned int m = 7;

static unsigned int twice(unsigned int v) { return v * 2u; }

int main(void)
{
    unsigned int *pp1 = &a1[2], *pq1 = a1 + 3;
    /* (pq1 - pp1) * 3 and g1 % 9u are both run-time routine calls */
    a1[(unsigned char)(5u + (unsigned char)cs0[(unsigned char)g1 % 9u]) % 4u] = (pq1 - pp1) * 3;
    CHECK(1, a1[3] == 3);
    a1[(unsigned char)(k % 3u)] = m * 11u;
    CHECK(2, a1[0] == 77);
    /* a function of the program in the value, a routine in the address */
    a1[(unsigned char)(k % 2u) + 1] = twice(m);
    CHECK(3, a1[2] == 14);
    e2e_finish();
    return 0;
}
