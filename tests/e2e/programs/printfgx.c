/* e2e: runs=always families=qel14,qel14e sprintf's floating conversions
   beyond printfloat.c: %g choosing its style by the exponent of the value
   rounded to the precision, rounding that carries into a new digit, fields
   and the '+' flag with %E */
#include <stdio.h>
#include <string.h>
#include "e2e.h"

static char buf[24];

#define PF1(n, want, f, a) CHECK(n, sprintf(buf, f, a) == (int)sizeof(want) - 1 && strcmp(buf, want) == 0);
#define PF2(n, want, f, a, b) CHECK(n, sprintf(buf, f, a, b) == (int)sizeof(want) - 1 && strcmp(buf, want) == 0);

int main(void)
{
    PF1(27, "1e+02", "%.2g", 99.5)
    PF1(28, "1e+01", "%.1g", 9.5)
    PF1(31, "-0.50", "%.2f", -0.5)
    PF1(32, "1.0e+00", "%.1e", 0.99999)
    PF1(33, "   1.50", "%7.2f", 1.5)
    PF1(34, "+1.500000E+00", "%+E", 1.5)
    PF1(35, "100000", "%g", 100000.0)
    PF1(36, "1e+06", "%g", 1000000.0)
    e2e_finish();
    return 0;
}
