/* e2e: runs=always families=qel14,qel14e sin and cos in the 24-bit form
   near multiples of pi/2 (up to 100 of them), where the result is small:
   within 2 units of its last place of the host's value, since x less n
   times pi/2 keeps its bits (the float routines outgrow a Qel12 chip) */
#include <math.h>
#include "e2e.h"

union bits {
    double d;
    unsigned short long u;
};

static const unsigned short long xs[] = {0x404910UL, 0x4096CCUL, 0x40C910UL, 0x412FEEUL,
                                         0x41FB54UL, 0x42C5ECUL, 0x431D14UL, 0xC0FB54UL};
static const unsigned short long sines[] = {0xB71577UL, 0xBF8000UL, 0x379577UL, 0xBF8000UL,
                                            0x38BAD5UL, 0xBF8000UL, 0xBAC59DUL, 0xBF8000UL};
static const unsigned short long cosines[] = {0xBF8000UL, 0x376033UL, 0x3F8000UL, 0x3802C9UL,
                                              0x3F8000UL, 0x3A4991UL, 0x3F8000UL, 0xB7BAD5UL};
volatile union bits x, r;

/* Units of the last place between two values of one sign. */
static unsigned short long apart(unsigned short long a, unsigned short long b)
{
    if ((a ^ b) & 0x800000UL)
        return 0xFFFFUL;
    return a > b ? a - b : b - a;
}

int main(void)
{
    unsigned char k;

    CHECK(1, sizeof(double) == 3);
    for (k = 0; k < sizeof xs / sizeof xs[0]; ++k) {
        x.u = xs[k];
        r.d = sin(x.d);
        CHECK(10 + k, apart(r.u, sines[k]) <= 2);
        r.d = cos(x.d);
        CHECK(30 + k, apart(r.u, cosines[k]) <= 2);
    }
    e2e_finish();
    return 0;
}
