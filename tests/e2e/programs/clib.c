/* e2e: the C library: strings, memory, conversions
   e2e: runs=always */
#include <stdlib.h>
#include <string.h>
#include <ctype.h>
#include "e2e.h"

char a[12];
char b[12];
volatile int minus = -77;

int main(void)
{
    CHECK(1, strlen("hello") == 5 && strlen("") == 0);
    strcpy(a, "korrin");
    CHECK(2, strcmp(a, "korrin") == 0 && strcmp(a, "korr") > 0 && strcmp("abc", "abd") < 0);
    strcat(a, "!");
    CHECK(3, strlen(a) == 7 && a[6] == '!');
    memset(b, 'x', 4);
    b[4] = 0;
    CHECK(4, strcmp(b, "xxxx") == 0);
    memcpy(b, a, 3);
    CHECK(5, memcmp(b, "korx", 4) == 0);
    CHECK(6, strchr(a, 'r') == a + 2 && strchr(a, 'z') == 0);
    strncpy(b, "abcdef", 3);
    CHECK(7, b[0] == 'a' && b[2] == 'c' && b[3] == 'x');
    CHECK(8, abs(minus) == 77 && labs(-100000L) == 100000L);
    CHECK(9, atoi("-321") == -321 && atoi("42x") == 42);
    CHECK(10, isdigit('7') && !isdigit('a') && isalpha('Q') && toupper('q') == 'Q' && tolower('Z') == 'z');
    e2e_finish();
    return 0;
}
