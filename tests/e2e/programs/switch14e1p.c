/* e2e: families=qel14e chip=QL14EA4 runs=always
   Jump-table switches on a Qel14E chip of one program page: there a long
   jump is a lone goto, so the table's entries are one word each and the
   index is not doubled (it was, and the jump landed in the wrong entry or
   past the table). */
#include "e2e.h"

#pragma switch speed
static unsigned char dense(unsigned char k)
{
    switch (k) {
    case 10: return 1; case 11: return 2; case 12: return 3; case 13: return 4;
    case 14: return 5; case 15: return 6; case 16: return 7; case 17: return 8;
    case 18: return 9; case 19: return 10; case 20: return 11; case 21: return 12;
    default: return 0;
    }
}

#pragma switch direct
static unsigned char few(unsigned char k)
{
    switch (k) {
    case 0: return 7;
    case 1: return 9;
    case 3: return 4;
    default: return 0;
    }
}

volatile unsigned char k;

void main(void)
{
    unsigned char sum = 0;
    for (k = 0; k < 30; k++)
        sum += dense(k);
    CHECK(1, sum == 78);
    k = 21;
    CHECK(2, dense(k) == 12);
    k = 9;
    CHECK(3, dense(k) == 0);
    k = 1;
    CHECK(4, few(k) == 9);
    k = 3;
    CHECK(5, few(k) == 4);
    k = 2;
    CHECK(6, few(k) == 0);
    k = 4;
    CHECK(7, few(k) == 0);
    e2e_finish();
}
