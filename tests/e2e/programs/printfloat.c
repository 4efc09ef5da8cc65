/* e2e: runs=always families=qel14,qel14e printf into a buffer: the floating conversions
   %f, %e, %E, %g and %G with their flags, widths and precisions, from
   PRINTF_FLOAT_CASES of printf_cases.h, whose texts the suite checks against
   the host's printf; the arguments travel through the parameter area of
   sprintf into its engine */
#include <stdio.h>
#include <string.h>
#include "e2e.h"
#include "printf_cases.h"

char buf[24];
volatile double half = 0.5;

#define PF0(n, want, f) CHECK(n, sprintf(buf, f) == (int)sizeof(want) - 1 && strcmp(buf, want) == 0);
#define PF1(n, want, f, a) CHECK(n, sprintf(buf, f, a) == (int)sizeof(want) - 1 && strcmp(buf, want) == 0);
#define PF2(n, want, f, a, b) CHECK(n, sprintf(buf, f, a, b) == (int)sizeof(want) - 1 && strcmp(buf, want) == 0);

int main(void)
{
    PRINTF_FLOAT_CASES
    /* a value read from a variable and computed at run time */
    sprintf(buf, "[%.3f]", half * -3.0);
    CHECK(100, strcmp(buf, "[-1.500]") == 0);
    e2e_finish();
    return 0;
}
