/* e2e: runs=always families=qel14,qel14e (the float routines and strtod
   outgrow a Qel12 chip) strtod and atof as programs use them: end pointers
   after a number, an exponent without digits, a lone point or sign; a table
   of decimal texts that must give the same value as the constants the
   compiler converts (one rounding: the digits over one power of ten,
   trailing zeros not taken as digits); large and small magnitudes to the
   form's precision; values out of range */
#include <stdlib.h>
#include <errno.h>
#include <math.h>
#include <float.h>
#include "e2e.h"

volatile double v;
static const char *const txt[] = {"0.07", "0.001", "0.0625", "2.675", "1e-5", "123.456", "0.0001",
                                  "3.14159", "0.3", "9.99", "1.1e-3", "0.000123", "65535.5", "1e10",
                                  "2.5e-7", "0.9", "-3.750000e-01", "1000", "00012.5000e+2",
                                  "1.17549435e-38", "1.2345678e-30"};
static const double val[] = {0.07, 0.001, 0.0625, 2.675, 1e-5, 123.456, 0.0001, 3.14159, 0.3, 9.99,
                             1.1e-3, 0.000123, 65535.5, 1e10, 2.5e-7, 0.9, -0.375, 1000.0, 1250.0,
                             DBL_MIN, 1.2345678e-30};

static int close_to(double a, double b, double rel)
{
    double d = a - b;
    if (d < 0)
        d = -d;
    return d <= (b < 0 ? -b : b) * rel;
}

int main(void)
{
    char *end;
    unsigned char k, bad;
    static const char text[] = " -12.5e1x";

    v = strtod(text, &end);
    CHECK(1, v == -125.0 && end == text + 8);
    CHECK(2, atof("0.25") == 0.25 && atof("-.5") == -0.5 && atof("1e3") == 1000.0 && atof("+7.") == 7.0);
    v = strtod("1e", &end);
    CHECK(3, v == 1.0 && *end == 'e');
    v = strtod("2E+x", &end);
    CHECK(4, v == 2.0 && *end == 'E');
    v = strtod(".", &end);
    CHECK(5, v == 0.0 && *end == '.');
    v = strtod("  -", &end);
    CHECK(6, v == 0.0 && *end == ' ');
    v = strtod("1.5.5", &end);
    CHECK(7, v == 1.5 && *end == '.' && end[1] == '5');
    /* the table */
    bad = 0;
    for (k = 0; k < sizeof val / sizeof val[0]; ++k)
        if (atof(txt[k]) != val[k] && bad == 0)
            bad = k + 1;
    CHECK(13, bad == 0);
    /* more digits than a long holds, a long fraction, large exponents */
    v = strtod("123456789012", &end);
    CHECK(14, close_to(v, 123456789012.0, 1e-4) && *end == 0);
    CHECK(15, close_to(atof("0.000000000001"), 1e-12, 1e-4) && close_to(atof("6.02e23"), 6.02e23, 1e-4));
    CHECK(16, close_to(atof("1.6e-19"), 1.6e-19, 1e-4) && close_to(atof("-3e38"), -3e38, 1e-4));
    CHECK(17, close_to(atof("0.00000000000000000000000000000000012345"), 1.2345e-34, 1e-4));
    /* out of range: HUGE_VAL or 0, and ERANGE */
    errno = 0;
    v = strtod("-2.5e-3", &end);
    CHECK(18, errno == 0 && v == -0.0025 && *end == 0);
    v = strtod("1e39", &end);
    CHECK(19, errno == ERANGE && v == HUGE_VAL && *end == 0);
    errno = 0;
    CHECK(20, strtod("-123456e40x", &end) == -HUGE_VAL && errno == ERANGE && *end == 'x');
    errno = 0;
    CHECK(21, atof("1e-60") == 0.0 && errno == ERANGE);
    errno = 0;
    CHECK(22, atof("0e-60") == 0.0 && atof("-0.000") == 0.0 && errno == 0);
    /* below the smallest normal value: the nearer of it and 0 */
    CHECK(23, atof("6e-39") == DBL_MIN && atof("-1.17549435e-38") == -DBL_MIN && errno == 0);
    CHECK(24, atof("5e-39") == 0.0 && errno == ERANGE);
    e2e_finish();
    return 0;
}
