/* e2e: families=qel12 chip=QL12E25 runs=always
   The state machine and decoder of statemach.c on a Qel12 chip of two
   banks without a COMMON range: the temporary bytes the string table and
   the run-time routines share must lie below offset 0x10, which every bank
   reaches; at the top of bank 0 they were another byte (or none) whenever
   bank 1 was selected. */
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
