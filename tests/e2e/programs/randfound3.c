/* e2e: runs=always still more faults found by the random-program tester
   (tests/e2e/randprog), each as the smallest program that showed it */
#include "e2e.h"

int ints[3] = {2, 30000, -3};
unsigned int uints[2] = {1, 30000};
short long sls[2] = {1, 4194305};
long longs[2] = {1, 1073741825};
int *ip = &ints[1];
unsigned int *up = &uints[1];
signed char sc;
int gi;

static int read_gi(void) { return gi; }
/* The object stored into, read in the condition through a pointer. */
static void dec_then_test(signed char *p) { --sc; sc = *p < 0; }

int main(void)
{
    /* A value read through an address in the other signedness
       ((unsigned)*p) whose statement was rebuilt: the read was typed from
       the address again, and the sum over it (x + x, a shift) was compared
       as signed. */
    CHECK(1, (unsigned int)ints[1] + (unsigned int)ints[1] >= 50000u);
    CHECK(2, (unsigned int)*ip + (unsigned int)*ip >= 50000u);
    CHECK(3, !((unsigned int)ints[0] + (unsigned int)ints[0] >= 50000u));
    CHECK(4, (unsigned short long)sls[1] + (unsigned short long)sls[1] >= 8388610ul);
    CHECK(5, !((unsigned short long)sls[0] + (unsigned short long)sls[0] >= 12790880ul));
    CHECK(6, (unsigned long)longs[1] + (unsigned long)longs[1] >= 2147483650ul);
    /* And the other way: unsigned read as signed. */
    CHECK(7, (int)uints[1] + (int)uints[1] < 0);
    CHECK(8, (int)*up + (int)*up < 0);
    CHECK(9, !((int)uints[0] + (int)uints[0] < 0));

    /* x = condition (or x = c ? a : b) whose condition reads x through a
       pointer or in a called function: x was given its false value before
       the condition was worked out. */
    sc = 0;
    dec_then_test(&sc);
    CHECK(10, sc == 1);
    gi = 7;
    gi = read_gi() == 7 ? 3 : 4;
    CHECK(11, gi == 3);
    gi = 7;
    gi = read_gi() == 7 && sc;
    CHECK(12, gi == 1);

    e2e_finish();
    return 0;
}
