/* e2e: runs=always families=qel14,qel14e printf into a buffer: every
   conversion, flag, width and precision of printf_cases.h, whose texts the
   suite checks against the host's printf (the buffer is larger than a Qel12
   bank) */
#include <stdio.h>
#include <string.h>
#include "e2e.h"
#include "printf_cases.h"

char buf[24];
volatile int neg = -1234;

/* Each case: the text and the count sprintf returns. */
#define PF0(n, want, f) CHECK(n, sprintf(buf, f) == (int)sizeof(want) - 1 && strcmp(buf, want) == 0);
#define PF1(n, want, f, a) CHECK(n, sprintf(buf, f, a) == (int)sizeof(want) - 1 && strcmp(buf, want) == 0);
#define PF2(n, want, f, a, b) CHECK(n, sprintf(buf, f, a, b) == (int)sizeof(want) - 1 && strcmp(buf, want) == 0);

int main(void)
{
    PRINTF_CASES
    /* an argument read from a variable, and the buffer written again */
    sprintf(buf, "[%d]", neg);
    CHECK(100, strcmp(buf, "[-1234]") == 0);
    e2e_finish();
    return 0;
}
