/* e2e: runs=always a long remainder in place whose divisor adds a volatile
   store's value to a byte divided by a long stored in the same statement:
   the store stands between the steps of the routine's argument, where no
   rule covered it */
#include "e2e.h"

unsigned long mul = 100UL;
volatile unsigned int vm;
long gsl = 0x00010007L;
long asl2[2] = {5L, 0L};
unsigned char guc = 200;

static void remainderOfStores(void)
{
    /* vm = 7; asl2[1] | 1 = -2147483647; 200 / -2147483647 = 0;
       100 % (7 + 0) = 2 */
    mul %= (vm = gsl) + (unsigned long)(guc / ((asl2[1] = 2147483648) | 1));
    CHECK(1, mul == 2 && vm == 7 && asl2[1] == (long)0x80000000UL && asl2[0] == 5L);
}

int main(void)
{
    remainderOfStores();
    e2e_finish();
    return 0;
}
