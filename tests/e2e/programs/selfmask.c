/* e2e: runs=always
   A store whose value reads the destination again, through the same
   pointer, on the right of & | ^, with the other operand read at an index
   that needs a run-time routine (found by the random-program tester: no
   rule covered it, 712). */
#include "e2e.h"

struct rec {
    unsigned char tag;
    unsigned char f2;
} recs[2];
unsigned long masks[3] = {0x12345678, 0xF0, 0x3C};
volatile unsigned char ucv = 205;

int main(void)
{
    struct rec *ps = &recs[1];

    ps->f2 = 0x35;
    ps->f2 = (signed char)masks[ucv % 3u] & ps->f2;
    CHECK(1, recs[1].f2 == 0x30);
    ps->f2 = (unsigned char)masks[ucv % 3u] | ps->f2;
    CHECK(2, recs[1].f2 == 0xF0);
    ps->f2 = masks[(ucv + 1) % 3u] ^ ps->f2;
    CHECK(3, recs[1].f2 == 0xCC && recs[0].f2 == 0);
    e2e_finish();
    return 0;
}
