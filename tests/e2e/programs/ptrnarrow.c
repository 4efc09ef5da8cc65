/* e2e: runs=always a char * call result pointing into a const string,
   stored into a const char * of one byte: on Qel14E the conversion takes
   the pointer to the two-byte form (the full address) and the store back to
   the one-byte form, which counts from the string table (a function of the
   program's own and strchr, found and not found) */
#include <string.h>
#include "e2e.h"

static const char text[] = "abxb";
const char *q, *r;

static char *find(const char *s, char c)
{
    while (*s && *s != c)
        s++;
    return *s ? (char *)s : 0;
}

int main(void)
{
    q = find(text, 'b');
    CHECK(1, q == text + 1 && *q == 'b');
    q = find(text, 'z');
    CHECK(2, q == 0);
    r = strchr(text, 'x');
    CHECK(3, r == text + 2 && r[1] == 'b');
    r = strchr(text, 'q');
    CHECK(4, r == 0);
    q = find(text + 2, 'b');
    CHECK(5, q == text + 3);
    e2e_finish();
    return 0;
}
