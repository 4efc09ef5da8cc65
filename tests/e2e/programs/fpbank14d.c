/* e2e: families=qel14 chip=QL14D84 runs=always
   A call through a function pointer on a Qel14 chip without common RAM:
   the function table keeps the function's number in btemp+1, in bank 0,
   and selects that bank before the call; the function called was compiled
   for the bank selected before that (bank 1, where the objects it reads
   lie) and read bank 0 in their place (random-program seed 1050). */
#include "e2e.h"

/* Bank 0 filled: the table and the pointer lie in bank 1. */
volatile unsigned char fill0[88];
int tab[3] = {-12168, 0, 3};
unsigned char count = 2;
signed char got;
signed char (*fq)(signed char);

static signed char third(signed char x) { return (signed char)tab[2]; }
static signed char none(signed char x) { return x; }

int main(void)
{
    fill0[0] = 1;
    while (count != 0) {
        fq = tab[1] == 5 ? none : third;
        got = fq(1);
        count--;
    }
    CHECK(1, got == 3);
    CHECK(2, count == 0);
    e2e_finish();
    return 0;
}
