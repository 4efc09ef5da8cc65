/* e2e: runs=always statements over the integer types that random statements
   showed no rule covering: a long remainder in place whose divisor divides
   in place by a byte masked with a long masked in place (the mask's store
   stands between the steps of the routine's argument), and a value changed
   in place through a stepped pointer by a comparison that is always false
   or always true beside a store (the temporary the pointer went through
   took no store and its type went with it). Each statement's objects are
   a function's own, so that they fit the smallest chips together. */
#include "e2e.h"

unsigned int iw;

static void remainders(void)
{
    unsigned long aul = 1000000UL;
    long asl[2];
    int asi = 30000;
    unsigned long gul = 0x12345678UL;
    signed char c = -7;

    asl[0] = -1L;
    asl[1] = 0x123456BEL;
    iw = 1;
    /* gul 0x78; c & gul 0x78 = 120; asi 30000 / 120 = 250;
       0x123456BE & 250 = 0xBA = 186; 1000000 % 186 = 64 */
    aul %= asl[iw] & (asi /= c & (gul &= 0xFFUL));
    CHECK(1, aul == 64 && asi == 250 && gul == 0x78 && asl[1] == 0x123456BEL);
    /* gul 0x70; c & gul 0x70 = 112; asi 250 / 112 = 2; -1L & 2 = 2;
       100001 % 2 = 1 */
    aul = 100001UL;
    iw = 0;
    aul %= asl[iw] & (asi /= c & (gul &= 0xF0UL));
    CHECK(2, aul == 1 && asi == 2 && gul == 0x70);
}

static void steppedShifts(void)
{
    unsigned short long aux[1];
    unsigned short long *pux = aux + 1;
    unsigned char auc[2];

    aux[0] = 0x123456;
    *--pux <<= ((auc[1] = 126) == -962305877L);
    CHECK(3, pux == aux && auc[1] == 126 && aux[0] == 0x123456);
    pux = aux + 1;
    *--pux <<= ((auc[0] = 200) != -962305877L);
    CHECK(4, pux == aux && auc[0] == 200 && aux[0] == 0x2468AC);
}

int main(void)
{
    remainders();
    steppedShifts();
    e2e_finish();
    return 0;
}
