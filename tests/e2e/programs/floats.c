/* e2e: runs=always families=qel14,qel14e the C library's float routines:
   arithmetic, comparisons and conversions, on values that both float forms
   hold exactly (the routines this program needs are more than twice the
   2K words of program memory of the Qel12 chip) */
#include "e2e.h"
#include "float_cases.h"

volatile float a = 1.5, b = -2.25, z = 0.0;
volatile double d = 1000.5;
volatile int i = -300;
volatile long big = 123456L;
volatile unsigned char uc = 200;
volatile float x, y;

/* The bits of a float, in the low bytes of a long. */
static unsigned long bitsOf(float f)
{
    union {
        float f;
        unsigned long l;
    } u;

    u.l = 0;
    u.f = f;
    return u.l;
}

#define FC(n, a, op, b, bits) x = a; y = b; CHECK(n, bitsOf(x op y) == (bits));

int main(void)
{
    float f;
    long l;

    CHECK(1, a + b == -0.75);
    CHECK(2, a - b == 3.75);
    CHECK(3, a * b == -3.375);
    CHECK(4, b / a == -1.5);
    CHECK(5, a > b && b < a && a >= 1.5 && !(a < 1.5) && a != b && a == 1.5);
    CHECK(6, z == -z && z >= 0.0 && !(z < 0.0));
    f = i;
    CHECK(7, f == -300.0);
    f = uc;
    CHECK(8, f == 200.0);
    f = big;
    CHECK(9, f > 123000.0 && f < 124000.0);
    l = (long)(d * 4.0);
    CHECK(10, l == 4002L);
    i = (int)b;
    CHECK(11, i == -2);
    uc = (unsigned char)(a * 100.0);
    CHECK(12, uc == 150);
    d = a;
    CHECK(13, d == 1.5);
    f = (float)(d / 3.0);
    CHECK(14, f == 0.5);
    /* rounded results against the host's, in the 24-bit form */
#if sizeof(float) == 3
    FLOAT_CASES
#endif
    e2e_finish();
    return 0;
}
