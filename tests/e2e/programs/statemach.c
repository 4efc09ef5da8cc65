/* e2e: runs=always a table-driven state machine: const transition and
   action tables indexed by state and event, with a switch on the action,
   the shape of a button debouncer and a simple protocol decoder (both in
   statemach_cases.h) */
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
