/* e2e: families=qel14,qel14e runs=always
   A byte returned in W whose value no rule builds in W as it stands (an
   element indexed through a run-time routine, with a byte read through a
   pointer; random-program seed 2854): the return was taken as covered by
   the rule that only reports a fault (1137), so its value was never split
   into a temporary. */
#include "e2e.h"

unsigned char a0[3] = {0x81, 0x42, 0x24};
unsigned char *p0 = &a0[1];

static signed char pick(void)
{
    return (signed char)a0[a0[0] % 3u] ^ (signed char)p0[0];
}

static signed char pick_shifted(void)
{
    return (signed char)((unsigned int)(signed char)((signed char)a0[(unsigned char)(a0[0] >> 5) % 3u] ^ (signed char)*p0) << 5);
}

void main(void)
{
    CHECK(1, pick() == -61);          /* a0[0] ^ a0[1]: 0x81 ^ 0x42 */
    CHECK(2, pick_shifted() == 0);    /* a0[1] ^ a0[1] */
    p0 = &a0[2];
    CHECK(3, pick() == -91);          /* 0x81 ^ 0x24 */
    CHECK(4, pick_shifted() == -64);  /* 0x42 ^ 0x24, low three bits at the top */
    a0[0] = 0x82;
    CHECK(5, pick() == 0x66);         /* a0[1] ^ a0[2] */
    e2e_finish();
}
