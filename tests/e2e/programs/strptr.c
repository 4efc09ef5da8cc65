/* e2e: runs=always strings in program memory and data
   memory through one- and two-byte pointers: copies through two pointers,
   their values tested, a loop at the start of a function with a parameter in
   W, and a long call result narrowed to an int */
#include <stdlib.h>
#include <string.h>
#include "e2e.h"

char a[12];
char b[12];
unsigned char seen;

static void put1(char *d, const char *s)
{
    *d = *s;
}

static void copytest(char *d, const char *s)
{
    if ((*d = *s) != 0)
        seen = (unsigned char)(seen + 1);
}

static const char *find(const char *s, char c)
{
    for (;;) {
        if (*s == c)
            return s;
        if (*s == 0)
            return 0;
        ++s;
    }
}

int main(void)
{
    CHECK(1, strlen("hello") == 5 && strlen("") == 0);
    strcpy(a, "korrin");
    CHECK(2, a[0] == 'k' && a[5] == 'n' && a[6] == 0 && strlen(a) == 6);
    put1(b, "q");
    put1(b + 1, a);
    CHECK(3, b[0] == 'q' && b[1] == 'k');
    copytest(b + 2, "z");
    copytest(b + 3, a + 6);
    CHECK(4, b[2] == 'z' && b[3] == 0 && seen == 1);
    CHECK(5, find(a, 'r') == a + 2 && find(a, 'x') == 0);
    CHECK(6, atoi("-321") == -321 && atoi("42x") == 42);
    e2e_finish();
    return 0;
}
