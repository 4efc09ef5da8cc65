/* e2e: families=qel12 chip=QL12A05 runs=always
   The state machine and decoder of statemach.c on the smallest Qel12 chip:
   with four btemp bytes the two-byte address of a program-memory table
   worked out as a sum found no rule (712). */
#include "statemach_cases.h"

int main(void)
{
    unsigned char i;
    const char *p;

    for (i = 0; i < sizeof script; i++)
        feed(script[i]);
    CHECK(1, clicks == 2);
    CHECK(2, longs == 1);
    CHECK(3, state == IDLE);

    for (p = "x$S1200\n$Q9z$P42\n"; *p; p++)
        decode(*p);
    CHECK(4, frames == 2);
    CHECK(5, cmd == 'P' && value == 42);
    e2e_finish();
    return 0;
}
