/* e2e: runs=always families=qel14,qel14e pow with a whole exponent is
   exact while the power fits the form (10^3 is 1000, not 999.98), with
   its sign for a negative base, the reciprocal for a negative exponent,
   and infinity and ERANGE past the largest value (the float routines
   outgrow a Qel12 chip) */
#include <errno.h>
#include <math.h>
#include "e2e.h"

volatile double x, y, r;

int main(void)
{
    x = 10.0;
    y = 3.0;
    CHECK(1, pow(x, y) == 1000.0);
    y = 4.0;
    CHECK(2, pow(x, y) == 10000.0);
    x = 2.0;
    y = 10.0;
    CHECK(3, pow(x, y) == 1024.0);
    x = 3.0;
    y = 4.0;
    CHECK(4, pow(x, y) == 81.0);
    x = -2.0;
    y = 3.0;
    CHECK(5, pow(x, y) == -8.0);
    y = 2.0;
    CHECK(6, pow(x, y) == 4.0);
    x = 10.0;
    y = -2.0;
    CHECK(7, pow(x, y) == 0.01);
    x = 4.0;
    y = 0.5;
    r = pow(x, y);
    CHECK(8, r > 1.9999 && r < 2.0001);
    x = 1e-20;
    y = -1.0;
    r = pow(x, y);
    CHECK(9, r > 0.9999e20 && r < 1.0001e20);
    errno = 0;
    x = 10.0;
    y = 40.0;
    r = pow(x, y);
    CHECK(10, r > 3.4e38 && errno == ERANGE);
    e2e_finish();
    return 0;
}
