/* e2e: runs=always families=qel14,qel14e with=asmcb.as an assembly routine
   that calls a C function with arguments and uses its two-byte result, C
   calling it with an argument in W and taking its two-byte result; the C
   function is called only from the assembly module */
#include "e2e.h"

extern unsigned int asm_scale2(unsigned char k);
extern unsigned char asm_peek(void);

unsigned int c_base = 300;
unsigned char c_hits;

/* called only from asmcall.as */
unsigned int c_scale(unsigned char k, unsigned int v)
{
    unsigned int r = 0;
    c_hits++;
    while (k--)
        r += v;
    return r;
}

int main(void)
{
    unsigned int a, b;
    unsigned char i;

    a = asm_scale2(3);                  /* 3 * 300 + 4 * 300 */
    CHECK(1, a == 2100 && c_hits == 2);
    c_base = 1000;
    b = 0;
    for (i = 0; i < 4; i++)
        b += asm_scale2(i);             /* (2i + 1) * 1000 */
    CHECK(2, b == 16000 && c_hits == 10);
    CHECK(3, asm_peek() == 11);
    CHECK(4, a == 2100);
    e2e_finish();
    return 0;
}
