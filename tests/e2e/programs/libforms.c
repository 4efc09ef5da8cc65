/* e2e: runs=always families=qel14,qel14e the C library as a firmware
   writer reaches for it: sprintf fields, strtol in several bases with its
   end pointer, div and ldiv, strtok over a command line with changing
   delimiters, and the string searches (libsort.c: the rest) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "e2e.h"

static char buf[48];
static char cmd[] = "  set  led=3,  blink ;go";

int main(void)
{
    char *end;
    char *tok;
    int n;

    /* sprintf fields */
    n = sprintf(buf, "%5d|%-5d|%05d|%x|%X", -42, 17, -3, 0xBEEFu, 0xbeefu);
    CHECK(1, strcmp(buf, "  -42|17   |-0003|beef|BEEF") == 0 && n == 27);
    sprintf(buf, "%lu %ld %04lx", 4000000000UL, -70000L, 0x1FL);
    CHECK(2, strcmp(buf, "4000000000 -70000 001f") == 0);
    sprintf(buf, "[%c%s%%%.2s|%6.3s|%-4s]", 'A', "bc", "xyz", "hello", "q");
    CHECK(3, strcmp(buf, "[Abc%xy|   hel|q   ]") == 0);
    sprintf(buf, "%u %d %d", 65535u, -32767 - 1, 0);
    CHECK(4, strcmp(buf, "65535 -32768 0") == 0);

    /* strtol and friends */
    CHECK(5, strtol("  -0x1f!", &end, 16) == -31 && *end == '!');
    CHECK(6, strtol("0777", &end, 0) == 511 && *end == 0);
    CHECK(7, strtol("-zz", &end, 36) == -1295 && strtol("+101x", &end, 2) == 5 && *end == 'x');
    CHECK(8, strtol("abc", &end, 10) == 0 && end[0] == 'a');
    CHECK(9, strtoul("4294967295", &end, 10) == 4294967295UL && atol("-2147483648") == -2147483647L - 1);
    CHECK(10, atoi(" -321") == -321 && atoi("+07") == 7 && abs(-32767) == 32767 && labs(-100000L) == 100000L);
    {
        div_t d = div(-7, 2);
        ldiv_t ld = ldiv(100001L, -10L);
        CHECK(11, d.quot == -3 && d.rem == -1 && ld.quot == -10000L && ld.rem == 1L);
    }

    /* strtok over a command line */
    tok = strtok(cmd, " =,;");
    CHECK(12, tok && strcmp(tok, "set") == 0);
    tok = strtok(NULL, " =,;");
    CHECK(13, tok && strcmp(tok, "led") == 0);
    tok = strtok(NULL, " =,;");
    CHECK(14, tok && atoi(tok) == 3);
    tok = strtok(NULL, " ;");
    CHECK(15, tok && strcmp(tok, "blink") == 0);
    tok = strtok(NULL, ";");
    CHECK(16, tok && strcmp(tok, "go") == 0 && strtok(NULL, ";") == NULL);

    /* searching */
    CHECK(17, strstr("abcabd", "abd") - (char *)0 != 0 && strcmp(strstr("abcabd", "abd"), "abd") == 0);
    CHECK(18, strstr("abc", "") != NULL && strstr("ab", "abc") == NULL);
    CHECK(19, strchr("hello", 'l') && strchr("hello", 0) != NULL && *strchr("hello", 0) == 0);
    CHECK(20, strrchr("hello", 'l')[1] == 'o' && strchr("hello", 'z') == NULL);
    CHECK(21, strncmp("abcd", "abce", 3) == 0 && strcmp("ab", "abc") < 0 && strcmp("\xff", "a") > 0);
    CHECK(22, memcmp("\x01\x80", "\x01\x7f", 2) > 0 && strspn("aab12", "ab") == 3 && strcspn("xy:z", ":") == 2);

    e2e_finish();
    return 0;
}
