/* e2e: runs=always families=qel14,qel14e records sorted by qsort with two
   comparisons and searched by bsearch, memmove both ways, memset, strncpy
   padding, ctype, and a variadic logger of the program's own taking char,
   int, unsigned, long, string and structure-pointer arguments */
#include <stdlib.h>
#include <string.h>
#include <ctype.h>
#include <stdarg.h>
#include "e2e.h"

struct rec { unsigned char id; long val; const char *name; };

static struct rec recs[] = {
    { 9, -5L, "nine" }, { 2, 70000L, "two" }, { 7, 0L, "seven" },
    { 4, -70000L, "four" }, { 5, 3L, "five" },
};
static char buf[8];
static unsigned char area[16];

static int by_id(const void *a, const void *b)
{
    const struct rec *x = a, *y = b;
    return (int)x->id - (int)y->id;
}

static int by_val(const void *a, const void *b)
{
    long x = ((const struct rec *)a)->val, y = ((const struct rec *)b)->val;
    return x < y ? -1 : x > y;
}

/* A logger: a format of letters, each naming the type of one argument. */
static long logsum(const char *kinds, ...)
{
    va_list ap;
    long s = 0;
    va_start(ap, kinds);
    for (; *kinds; kinds++) {
        switch (*kinds) {
        case 'c': s += (signed char)va_arg(ap, int); break;
        case 'i': s += va_arg(ap, int); break;
        case 'u': s += va_arg(ap, unsigned int); break;
        case 'l': s += va_arg(ap, long); break;
        case 's': s += (long)strlen(va_arg(ap, const char *)); break;
        case 'r': s += va_arg(ap, struct rec *)->val; break;
        }
    }
    va_end(ap);
    return s;
}

static int countw(const char *s)
{
    int n = 0;
    while (*s) {
        while (isspace((unsigned char)*s))
            s++;
        if (!*s)
            break;
        n++;
        while (*s && !isspace((unsigned char)*s))
            s++;
    }
    return n;
}

int main(void)
{
    struct rec key;
    struct rec *hit;
    unsigned char i;

    /* memmove overlapping both ways, memset */
    for (i = 0; i < 16; i++)
        area[i] = i;
    memmove(area + 3, area, 10);
    CHECK(23, area[3] == 0 && area[12] == 9 && area[13] == 13 && area[2] == 2);
    memmove(area, area + 5, 8);
    CHECK(24, area[0] == 2 && area[7] == 9 && area[8] == 5);
    memset(area + 14, 0xA5, 2);
    CHECK(25, area[13] == 13 && area[14] == 0xA5 && area[15] == 0xA5);
    strncpy(buf, "ab", 5);
    CHECK(26, buf[0] == 'a' && buf[2] == 0 && buf[4] == 0);

    /* qsort and bsearch of records */
    qsort(recs, 5, sizeof recs[0], by_id);
    CHECK(27, recs[0].id == 2 && recs[4].id == 9 && strcmp(recs[2].name, "five") == 0);
    key.id = 7;
    hit = bsearch(&key, recs, 5, sizeof recs[0], by_id);
    CHECK(28, hit == &recs[3] && hit->val == 0);
    key.id = 6;
    CHECK(29, bsearch(&key, recs, 5, sizeof recs[0], by_id) == NULL);
    qsort(recs, 5, sizeof recs[0], by_val);
    CHECK(30, recs[0].val == -70000L && recs[4].val == 70000L && recs[1].id == 9);

    /* ctype */
    CHECK(31, isdigit('7') && !isdigit('a') && isxdigit('F') && !isxdigit('g') && isalpha('q'));
    CHECK(32, toupper('a') == 'A' && tolower('Z') == 'z' && toupper('5') == '5' && ispunct('!') && !isalnum(' '));
    CHECK(33, countw(" one  two\tthree\n") == 3 && countw("   ") == 0);

    /* the program's own variadic function */
    CHECK(34, logsum("cilu", -5, -300, 70000L, 65535u) == 135230L);
    CHECK(35, logsum("srl", "abcd", &recs[0], -1L) == -69997L);
    CHECK(36, logsum("") == 0 && logsum("c", 200) == -56);

    e2e_finish();
    return 0;
}
