/* e2e: runs=always families=qel14,qel14e constants in the 24-bit float form
   hold what the run-time routines compute: a decimal constant rounded once
   to nearest with ties to even (not through the 32-bit form, whose rounding
   can make a tie of a value below one), integer constants converted and
   constant arithmetic folded in the form of their type, and negative zero */
#include "e2e.h"

union bits {
    float f;
    unsigned short long u;
};

volatile union bits v;
volatile float a, b, r;
volatile long l;
static const union bits table[] = {{1.0000152587890625f}, {1.0000457763671875f}, {1.000015257857739925384521484375f},
                                   {-0.0f}};
static const unsigned short long want[] = {0x3F8000UL, 0x3F8002UL, 0x3F8000UL, 0x800000UL};

static unsigned short long bitsOf(float f)
{
    v.f = f;
    return v.u;
}

int main(void)
{
    unsigned char k;

    CHECK(1, sizeof(float) == 3);
    for (k = 0; k < sizeof want / sizeof want[0]; ++k)
        CHECK(2 + k, table[k].u == want[k]);
    CHECK(10, bitsOf(1.0000152587890625f) == 0x3F8000UL);
    CHECK(11, bitsOf(-0.0f) == 0x800000UL);
    /* the two zeros are still equal */
    r = 0.0f;
    CHECK(12, r == -0.0f && !(r != -0.0f) && !(r < -0.0f));
    r = -0.0f;
    CHECK(13, r == 0.0f && r >= 0.0f);
    /* an integer that the form cannot hold, converted at compile time and
       at run time */
    l = 65537L;
    r = l;
    CHECK(20, r == (float)65537L && (long)(float)65537L == 65536L);
    CHECK(21, (float)65537L == 65536.0f && (float)65537L < 65537.5f);
    /* folded sums and products against the run-time routines' */
    a = 0.1f;
    b = 0.2f;
    r = a + b;
    CHECK(30, r == 0.1f + 0.2f);
    r = a * 3.0f;
    CHECK(31, r == 0.1f * 3.0f);
    a = 1.0f;
    b = 3.0f;
    r = a / b;
    CHECK(32, bitsOf(r) == bitsOf(1.0f / 3.0f));
    e2e_finish();
    return 0;
}
