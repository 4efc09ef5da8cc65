/* e2e: runs=always families=qel14,qel14e options=--double=32 (sprintf's
   floating conversions outgrow a Qel12 chip) sprintf's floating
   conversions with 32-bit doubles: whole numbers of 24 bits, whose half
   does not fit beside them (16777215 with %.0f), printed with more
   digits than the 24-bit form holds and read back by atof, whole numbers
   past an unsigned long in the %f style */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "e2e.h"

static char buf[24];
volatile double v;

#define T(n, want, call) CHECK(n, (call) == (int)sizeof(want) - 1 && strcmp(buf, want) == 0);

int main(void)
{
    T(1, "16777215|-8388609", sprintf(buf, "%.0f|%.0f", 16777215.0, -8388609.0))
    T(2, "1048575.5|0.1000000", sprintf(buf, "%.1f|%.7f", 1048575.5, 0.1))
    T(3, "1.234568e+07|1.5E-07", sprintf(buf, "%e|%.1E", 12345678.0, 1.5e-7))
    T(4, "3.14159|0.0001234", sprintf(buf, "%g|%g", 3.14159265, 0.0001234))
    T(7, "10000000000.0", sprintf(buf, "%.1f", 1e10))
    T(8, "[-20000000000  ]", sprintf(buf, "[%-14.0f]", -2e10))
    v = 0.1;
    sprintf(buf, "%.7g", v);
    CHECK(5, strcmp(buf, "0.1") == 0 && atof(buf) == v);
    v = 123456.7;
    sprintf(buf, "%.1f", v);
    CHECK(6, strcmp(buf, "123456.7") == 0 && atof(buf) == v);
    e2e_finish();
    return 0;
}
