/* e2e: families=qel14,qel14e clib=object runs=always
   Numbers from text through the object C library: strings in RAM and in
   program memory through the same parameters, a pointer stored back through
   a pointer parameter, errno, which its library module clears at start-up,
   and rand, whose state its module sets. */
#include <stdlib.h>
#include <errno.h>
#include "e2e.h"

char digits[8] = "-0x1F";

int main(void)
{
    char *end;
    int first;

    CHECK(1, errno == 0 && atoi("-123") == -123 && atoi(digits + 3) == 1);
    CHECK(2, strtol(digits, &end, 16) == -31 && end == digits + 5 && strtol("077", 0, 0) == 63);
    CHECK(3, errno == 0 && strtol("99999999999", &end, 10) == 2147483647L && errno == ERANGE);
    /* rand's state starts at 1 (set up by its module at start-up); srand(1)
       starts the same sequence again. */
    first = rand();
    CHECK(4, first == 16838 && rand() != first);
    srand(1);
    CHECK(5, rand() == first);
    e2e_finish();
    return 0;
}
