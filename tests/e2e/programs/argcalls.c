/* e2e: runs=always families=qel14,qel14e calls in both operands of a
   floating operation: the first operand waits in the parameter area of the
   float routine while the second calls a function whose own float routine
   must not share those bytes (the Qel12 chips have no room for three float
   routines besides main) */
#include "e2e.h"

const float tab[2] = {6.5, 0.25};
unsigned char i0;
float r;

static float sub(float x, float y) { return x - y; }
static float mul(float x, float y) { return x * y; }

int main(void)
{
    r = sub(tab[i0], 0.25) + sub(0.25, 6.5);
    CHECK(1, r == 0.0);
    r = sub(tab[i0], 0.5) + mul(tab[1], 4.0);
    CHECK(2, r == 7.0);
    r = mul(sub(tab[i0], 0.5), 2.0) - sub(tab[1], 1.0);
    CHECK(3, r == 12.75);
    e2e_finish();
    return 0;
}
