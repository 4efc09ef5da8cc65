/* e2e: runs=always error=3513 with=parts/dupinit_a.c two modules that both
   give the global object limit an initial value: the build stops with a
   message naming the first, not with one of the two values taken */
#include "e2e.h"

unsigned char limit = 10;
unsigned char get_limit(void);

int main(void)
{
    CHECK(1, get_limit() == limit);
    e2e_finish();
    return 0;
}
