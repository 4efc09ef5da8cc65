/* e2e: runs=always families=qel14,qel14e math.h's trigonometric functions
   and their inverses against reference values, within a relative tolerance
   that the 24-bit double holds, with their domain errors in errno (the
   float routines are more than the Qel12 chip's program memory holds) */
#include <math.h>
#include <errno.h>
#include "e2e.h"
#include "mathcheck.h"

int main(void)
{
    double v;

    CHECK(11, sin(0.0) == 0.0 && close(sin(vhalf), 0.4794255386) && close(sin(vneg), -0.9489846194) && close(sin(3.0), 0.1411200081));
    CHECK(12, close(sin(1.5707963268), 1.0) && close(sin(10.0), -0.5440211109) && close(sin(-7.0), -0.6569865987));
    CHECK(13, close(cos(0.0), 1.0) && close(cos(vhalf), 0.8775825619) && close(cos(vneg), 0.3153223624) && close(cos(3.0), -0.9899924966));
    CHECK(14, close(cos(10.0), -0.8390715291) && close(cos(-7.0), 0.7539022543));
    CHECK(15, close(tan(vhalf), 0.5463024898) && close(tan(vneg), -3.009569674) && close(tan(0.78539816340), 1.0));
    CHECK(16, atan(0.0) == 0.0 && close(atan(vhalf), 0.4636476090) && close(atan(vneg), -0.8960553846));
    CHECK(17, close(atan(1.0), 0.7853981634) && close(atan(vbig), 1.560796660) && close(atan(0.2), 0.1973955598));
    CHECK(18, close(atan2(1.0, 1.0), 0.7853981634) && close(atan2(1.0, -1.0), 2.356194490) && close(atan2(-1.0, -1.0), -2.356194490));
    CHECK(19, close(atan2(vtwo, 0.0), 1.570796327) && close(atan2(-vtwo, 0.0), -1.570796327) && atan2(0.0, 0.0) == 0.0);
    CHECK(20, close(asin(vhalf), 0.5235987756) && close(asin(-1.0), -1.570796327) && close(asin(0.99), 1.429256853));
    CHECK(21, close(acos(vhalf), 1.047197551) && close(acos(-1.0), 3.141592654) && close(acos(1.0), 0.0) && close(acos(-0.3), 1.875488981));
    errno = 0;
    v = asin(vtwo);
    CHECK(22, errno == EDOM && v == 0.0);
    errno = 0;
    v = acos(vneg);
    CHECK(23, errno == EDOM && v == 0.0);
    e2e_finish();
    return 0;
}
