/* e2e: runs=always families=qel14,qel14e with=asmhelp.as a C program with
   helper routines in an assembly file: byte arguments and results in W, a
   second argument and a 2-byte result in the routine's parameter area, a C
   global changed by the assembly code and an assembly variable read by C */
#include "e2e.h"

extern unsigned char negate(unsigned char x);
extern void bump(unsigned char by);
extern unsigned int mul8(unsigned char a, unsigned char b);
extern unsigned char asm_count;

unsigned int c_total;
volatile unsigned char seven = 7;

int main(void)
{
    unsigned char i;

    asm_count = 0;                  /* not C data: the start-up code leaves it */
    CHECK(1, negate(1) == 0xFF && negate(0) == 0 && negate(seven) == (unsigned char)-7);
    for (i = 1; i <= 30; i++)
        bump(i * 8);
    CHECK(2, c_total == 8 * 465);
    CHECK(3, asm_count == 30);
    CHECK(4, mul8(seven, 9) == 63);
    CHECK(5, mul8(255, 255) == 65025u);
    CHECK(6, mul8(0, seven) == 0);
    e2e_finish();
    return 0;
}
