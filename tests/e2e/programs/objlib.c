/* e2e: families=qel14,qel14e clib=object runs=always
   The object C library instead of the p-code one: the library functions and
   the run-time routines that the code calls come from modules compiled
   without main. */
#include <stdlib.h>
#include <ctype.h>
#include "e2e.h"

volatile int minus = -77;
volatile int six = 6, seven = -7;
volatile long big = 100000L;
volatile unsigned char q = 'q';

int main(void)
{
    CHECK(1, abs(minus) == 77 && abs(six) == 6 && labs(-big) == 100000L);
    CHECK(2, isdigit('7') && !isdigit('a') && isalpha(q) && !isalpha('1'));
    CHECK(3, toupper(q) == 'Q' && tolower('Z') == 'z' && toupper('1') == '1');
    CHECK(4, six * seven == -42 && (six * seven) / 4 == -10 && (six * seven) % 4 == -2);
    CHECK(5, (unsigned)six * 5000u == 30000u && 30000u / (unsigned)six == 5000u);
    CHECK(6, big / six == 16666L && big % six == 4 && big * seven == -700000L);
    e2e_finish();
    return 0;
}
