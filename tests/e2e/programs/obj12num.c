/* e2e: families=qel12 clib=object error=1347
   strtoul is a member of the Qel12 object C library (the digits are read
   by a module of its own, shared with strtol), but the frames of strtoul,
   its digit reader and the long multiply and divide do not share memory
   and fill the same small bank of QL12C20: the link stops with 1347 (and
   not with an undefined symbol). */
#include <stdlib.h>
#include "e2e.h"

char text[8] = "-12";

int main(void)
{
    char *end;

    CHECK(1, strtoul(text + 1, &end, 10) == 12UL && end == text + 3);
    CHECK(2, strtoul(text, 0, 10) == 0xFFFFFFF4UL);
    CHECK(3, strtoul("0x1f", 0, 0) == 31UL);
    e2e_finish();
    return 0;
}
