/* e2e: runs=always families=qel14,qel14e sprintf's floating conversions
   beyond printfloat.c: %g choosing its style by the exponent of the value
   rounded to the precision, rounding that carries into a new digit, fields
   and the '+' flag with %E, and a table of values below 1 */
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
    /* values below 1: the exponent and the digits come from the value
       scaled by one power of ten; %f takes them from there after the
       zeros behind the point */
    PF1(40, "0.0001", "%g", 0.0001)
    PF1(41, "1e-05", "%g", 0.00001)
    PF1(42, "1E-05", "%G", 0.00001)
    PF1(43, "0.000100000", "%#g", 0.0001)
    PF1(44, "1e-05", "%.3g", 1e-5)
    PF1(45, "0.0001235", "%.4g", 0.000123456)
    PF1(46, "0.000123", "%.3g", 0.00012345)
    PF1(47, "1.5e-05", "%.3g", 0.000015)
    PF1(48, "1.2e-05", "%.2g", 0.0000123)
    PF1(49, "0.0001", "%.1g", 0.000096)
    PF1(50, "0.001", "%.3g", 0.0009996)
    PF1(51, "0.001", "%.4g", 0.001)
    PF1(52, "0.03125", "%g", 0.03125)
    PF1(53, "1e-10", "%g", 1e-10)
    PF1(54, "0.000100", "%f", 0.0001)
    PF1(55, "0.00001", "%.5f", 0.00001)
    PF1(56, "0.001", "%.3f", 0.0006)
    PF1(57, "0.00", "%.2f", 0.001)
    PF1(58, "0.00012300", "%.8f", 0.000123)
    PF1(59, "0.0000", "%.4f", 0.00004)
    PF1(60, "1.000000e-04", "%e", 0.0001)
    PF1(61, "1.00e-05", "%.2e", 0.00001)
    e2e_finish();
    return 0;
}
