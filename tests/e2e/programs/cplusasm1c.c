/* e2e: runs=always families=qel14 chip=QL14A22 with=asmhelp.as assembly
   helpers whose variables are in a BANK0 psect, on a chip whose RAM is all
   common: the link places bank 0 psects in the common range, beside the C
   program's own variables and without overlapping them */
#include "e2e.h"

extern unsigned char negate(unsigned char x);
extern void bump(unsigned char by);
extern unsigned int mul8(unsigned char a, unsigned char b);
extern unsigned char asm_count;

unsigned int c_total;
unsigned char filler[6] = {1, 2, 3, 4, 5, 6};
volatile unsigned char seven = 7;

int main(void)
{
    unsigned char i, sum;

    asm_count = 0;
    CHECK(1, negate(seven) == (unsigned char)-7);
    for (i = 1; i <= 10; i++)
        bump(i);
    CHECK(2, c_total == 55 && asm_count == 10);
    CHECK(3, mul8(seven, 9) == 63 && mul8(255, 255) == 65025u);
    sum = 0;
    for (i = 0; i < 6; i++)
        sum += filler[i];
    CHECK(4, sum == 21);            /* the C data the helpers sit beside */
    e2e_finish();
    return 0;
}
