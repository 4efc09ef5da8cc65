/* e2e: runs=always families=qel14,qel14e string.h and stdlib.h as firmware uses them: names copied
   and compared, buffers filled and copied, numbers parsed and formatted by
   hand, abs, labs, div, ldiv and a repeatable rand sequence */
#include <string.h>
#include <stdlib.h>
#include "e2e.h"

static char name[10];
static char copy[10];
static char digits[8];
volatile int parsed_neg;

/* Formats an unsigned value in the given base, the usual itoa replacement. */
static char *utoa_base(char *out, unsigned int v, unsigned char base)
{
    char tmp[6];
    unsigned char n = 0, i = 0;
    do {
        unsigned char d = v % base;
        tmp[n++] = d < 10 ? '0' + d : 'a' + d - 10;
        v /= base;
    } while (v);
    while (n)
        out[i++] = tmp[--n];
    out[i] = 0;
    return out;
}

int main(void)
{
    div_t q;
    ldiv_t lq;
    int r1, r2, r3;

    strcpy(name, "sensor");
    CHECK(1, strlen(name) == 6);
    CHECK(2, strcmp(name, "sensor") == 0 && strcmp(name, "sensoR") > 0 && strcmp(name, "sensors") < 0);
    memset(copy, 0x55, sizeof copy);
    CHECK(3, copy[0] == 0x55 && copy[9] == 0x55);
    memcpy(copy, name, strlen(name) + 1);
    CHECK(4, strcmp(copy, name) == 0 && copy[7] == 0x55);
    CHECK(5, memcmp(copy, "sensXr", 6) > 0 && memcmp(copy, "sensor!", 6) == 0);
    CHECK(6, strncmp(name, "senior", 3) == 0);
    CHECK(7, strchr(name, 'n') == name + 2 && strchr(name, 'z') == 0);

    CHECK(8, atoi("1234") == 1234 && atoi("  -56x") == -56);
    parsed_neg = atoi("-32768");
    CHECK(9, parsed_neg == -32767 - 1);
    CHECK(10, strcmp(utoa_base(digits, 65535u, 10), "65535") == 0);
    CHECK(11, strcmp(utoa_base(digits, 0xBEEF, 16), "beef") == 0);
    CHECK(12, strcmp(utoa_base(digits, 5, 2), "101") == 0);

    CHECK(13, abs(-300) == 300 && abs(12) == 12);
    CHECK(14, labs(-100000L) == 100000L);
    q = div(-17, 5);
    CHECK(15, q.quot == -3 && q.rem == -2);
    CHECK(16, labs(-70000L) / 1000 == 70);
    lq = ldiv(-100003L, 1000L);
    CHECK(19, lq.quot == -100 && lq.rem == -3);

    srand(7);
    r1 = rand();
    r2 = rand();
    srand(7);
    r3 = rand();
    CHECK(17, r1 == r3 && r1 != r2);
    CHECK(18, r1 >= 0 && r2 >= 0);
    e2e_finish();
    return 0;
}
