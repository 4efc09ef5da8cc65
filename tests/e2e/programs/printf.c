/* e2e: families=qel14,qel14e printf into a buffer (the buffer is larger than
   a Qel12 bank) */
#include <stdio.h>
#include <string.h>
#include "e2e.h"

char buf[24];
volatile int neg = -1234;
volatile unsigned int hexv = 0xBEEF;
volatile long lv = -123456L;

int main(void)
{
    int n;

    n = sprintf(buf, "%d|%u", neg, 65535u);
    CHECK(1, strcmp(buf, "-1234|65535") == 0 && n == 11);
    sprintf(buf, "%x %X %o", hexv, 255, 8);
    CHECK(2, strcmp(buf, "beef FF 10") == 0);
    sprintf(buf, "[%5d][%-4u][%03d]", 42, 7, 5);
    CHECK(3, strcmp(buf, "[   42][7   ][005]") == 0);
    sprintf(buf, "%s-%c%c", "qel", 'o', 'k');
    CHECK(4, strcmp(buf, "qel-ok") == 0);
    sprintf(buf, "%ld %lu", lv, 4000000000UL);
    CHECK(5, strcmp(buf, "-123456 4000000000") == 0);
    sprintf(buf, "100%%");
    CHECK(6, strcmp(buf, "100%") == 0);
    e2e_finish();
    return 0;
}
