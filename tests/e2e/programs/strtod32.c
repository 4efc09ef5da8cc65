/* e2e: runs=always families=qel14,qel14e options=--double=32 (the float
   routines outgrow a Qel12 chip) atof with 32-bit doubles: decimal texts
   that must give the same value as the constants the compiler converts,
   the digits taken over one power of ten in one rounding, not divided by
   ten once per digit; the smallest normal value and the largest as
   float.h writes them */
#include <stdlib.h>
#include <float.h>
#include "e2e.h"

static const char *const txt[] = {"0.07", "0.001", "0.0625", "2.675", "1e-5", "123.456", "0.0001",
                                  "3.14159", "0.3", "9.99", "1.1e-3", "0.000123", "65535.5", "1e10",
                                  "2.5e-7", "0.9", "-3.750000e-01", "16777215", "0.1234567",
                                  "1.17549435e-38", "3.40282347e+38", "1.2345678e-30", "9.87654321e25"};
static const double val[] = {0.07, 0.001, 0.0625, 2.675, 1e-5, 123.456, 0.0001, 3.14159, 0.3, 9.99,
                             1.1e-3, 0.000123, 65535.5, 1e10, 2.5e-7, 0.9, -0.375, 16777215.0, 0.1234567,
                             DBL_MIN, DBL_MAX, 1.2345678e-30, 9.87654321e25};

int main(void)
{
    unsigned char k, bad = 0;

    CHECK(1, sizeof(double) == 4);
    for (k = 0; k < sizeof val / sizeof val[0]; ++k)
        if (atof(txt[k]) != val[k] && bad == 0)
            bad = k + 1;
    CHECK(2, bad == 0);
    e2e_finish();
    return 0;
}
