/* e2e: runs=always families=qel14,qel14e (sprintf's engine outgrows a
   Qel12 bank) sprintf's %n and %ln, whose code the engine takes from the
   pointer arguments of the call as it takes every feature of sprintf:
   the count so far stored through an int and a long pointer, beside a NUL
   that %c puts in the text */
#include <stdio.h>
#include <string.h>
#include "e2e.h"

static char buf[24];
static int n = -1;
static long ln = -1;

int main(void)
{
    CHECK(1, sprintf(buf, "%d|%d", 12, -1) == 5 && strcmp(buf, "12|-1") == 0);
    CHECK(2, sprintf(buf, "ab%ncd%c%ln!", &n, 0, &ln) == 6 && n == 2 && ln == 5L && buf[4] == 0 && buf[5] == '!' &&
                 buf[6] == 0);
    sprintf(buf, "%d %d %d %d %ld %u %c %s", 1, 2, 3, 4, 5L, 6u, '7', "8");
    CHECK(3, strcmp(buf, "1 2 3 4 5 6 7 8") == 0);
    e2e_finish();
    return 0;
}
