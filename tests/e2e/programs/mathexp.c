/* e2e: runs=always families=qel14,qel14e math.h's exponential, logarithm
   and power functions against reference values, within a relative
   tolerance that the 24-bit double holds, with their domain and range
   errors in errno (the float routines are more than the Qel12 chip's
   program memory holds) */
#include <math.h>
#include <errno.h>
#include "e2e.h"
#include "mathcheck.h"

int main(void)
{
    double v;

    CHECK(1, exp(0.0) == 1.0 && close(exp(1.0), 2.718281828) && close(exp(vneg), 0.2865047969));
    CHECK(2, close(exp(10.0), 22026.46579) && close(exp(-10.0), 4.539992976e-5));
    errno = 0;
    v = exp(vbig);
    CHECK(3, v == HUGE_VAL && errno == ERANGE && exp(-vbig) == 0.0);
    CHECK(4, close(log(1.0), 0.0) && close(log(vtwo), 0.6931471806) && close(log(10.0), 2.302585093));
    CHECK(5, close(log(vhalf), -0.6931471806) && close(log(1e-3), -6.907755279) && close(log(12345.0), 9.421006402));
    CHECK(6, close(log10(1000.0), 3.0) && close(log10(vhalf), -0.3010299957));
    errno = 0;
    v = log(vneg);
    CHECK(7, errno == EDOM && v == -HUGE_VAL);
    CHECK(8, close(pow(vtwo, 10.0), 1024.0) && close(pow(vtwo, vhalf), 1.414213562) && close(pow(10.0, -2.0), 0.01));
    CHECK(9, close(pow(-2.0, 3.0), -8.0) && close(pow(-2.0, 2.0), 4.0) && pow(vneg, 0.0) == 1.0 && pow(0.0, vtwo) == 0.0);
    errno = 0;
    v = pow(vneg, vhalf);
    CHECK(10, errno == EDOM && v == 0.0);
    e2e_finish();
    return 0;
}
