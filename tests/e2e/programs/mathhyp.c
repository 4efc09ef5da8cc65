/* e2e: runs=always families=qel14,qel14e math.h's hyperbolic functions
   against reference values, within a relative tolerance that the 24-bit
   double holds, near zero (where they take their series) and beyond (the
   float routines are more than the Qel12 chip's program memory holds) */
#include <math.h>
#include "e2e.h"
#include "mathcheck.h"

int main(void)
{
    CHECK(24, sinh(0.0) == 0.0 && close(sinh(vhalf), 0.5210953055) && close(sinh(vneg), -1.601919080) && close(sinh(0.1), 0.1001667500));
    CHECK(25, close(cosh(0.0), 1.0) && close(cosh(vhalf), 1.127625965) && close(cosh(vneg), 1.888423877));
    CHECK(26, close(tanh(0.1), 0.09966799462) && close(tanh(vhalf), 0.4621171573) && close(tanh(vneg), -0.8482836400));
    CHECK(27, tanh(20.0) == 1.0 && tanh(-20.0) == -1.0 && close(tanh(3.0), 0.9950547537));
    e2e_finish();
    return 0;
}
