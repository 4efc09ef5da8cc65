/* e2e: runs=always families=qel14,qel14e (sprintf's floating conversions
   outgrow a Qel12 chip) sprintf's %f rounding and the numbers it prints
   read back by atof: whole numbers of 16 bits, whose half does not fit
   beside them in the 24-bit form (65535 with %.0f), fractions rounded up
   into the integer part, fields and signs around them, values past an
   unsigned long in the %f style */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "e2e.h"

static char buf[24];
volatile double v;

#define T(n, want, call) CHECK(n, (call) == (int)sizeof(want) - 1 && strcmp(buf, want) == 0);

int main(void)
{
    T(1, "65535|40001|-32769", sprintf(buf, "%.0f|%.0f|%.0f", 65535.0, 40001.0, -32769.0))
    T(2, "4097.5|32767.00", sprintf(buf, "%.1f|%.2f", 4097.5, 32767.0))
    T(3, "[  65535]", sprintf(buf, "[%7.0f]", 65535.0))
    T(4, "1.0|-2.00|10", sprintf(buf, "%.1f|%.2f|%.0f", 0.96, -1.996, 9.75))
    T(5, "100.0|65536", sprintf(buf, "%.1f|%.0f", 99.96, 65535.75))
    /* printed and read back */
    v = 12.125;
    sprintf(buf, "%.3f", v);
    CHECK(6, strcmp(buf, "12.125") == 0 && atof(buf) == v);
    sprintf(buf, "%.2f|%.1f", -0.25, 1536.0);
    CHECK(7, strcmp(buf, "-0.25|1536.0") == 0 && atof(buf) == -0.25 && atof(buf + 6) == 1536.0);
    v = 0.1;
    sprintf(buf, "%f", v);
    CHECK(8, strcmp(buf, "0.100000") == 0 && atof(buf) == v);
    v = -65535.0;
    sprintf(buf, "%+.0f", v);
    CHECK(9, strcmp(buf, "-65535") == 0 && atof(buf) == v);
    v = 49999.0;
    sprintf(buf, "%.0f", v);
    CHECK(10, strcmp(buf, "49999") == 0 && atof(buf) == v);
    /* past an unsigned long %f keeps its style: nine digits (more than the
       24-bit form holds, so only the first few are sure), zeros for the
       rest of the integer part, then the fraction */
    v = 16384000000.0;
    CHECK(11, sprintf(buf, "%f", v) == 18 && strncmp(buf, "1638", 4) == 0 && buf[9] == '0' && buf[10] == '0' &&
                  strcmp(buf + 11, ".000000") == 0);
    CHECK(12, sprintf(buf, "[%-14.0f]", -v) == 16 && buf[1] == '-' && buf[13] == ' ' && buf[14] == ' ');
    e2e_finish();
    return 0;
}
