/* e2e: runs=always families=qel14,qel14e stdlib.h as callers use it:
   strtol and strtoul in bases 0, 2, 8, 16 and 36 with their end pointers,
   signs, prefixes, overflow and errno, atol, div and ldiv with every sign,
   qsort of structs and bsearch over them, abs and labs at their limits */
#include <stdlib.h>
#include <string.h>
#include <errno.h>
#include "e2e.h"

struct rec {
    int key;
    char tag;
};

static struct rec table[7] = {{40, 'd'}, {-5, 'a'}, {300, 'g'}, {7, 'c'}, {0, 'b'}, {41, 'e'}, {299, 'f'}};
static char text[] = "  -0x1fZ";
static int ints[9] = {5, -3, 9, 9, 0, -32768, 32767, 1, -3};

static int by_key(const void *a, const void *b)
{
    const struct rec *x = (const struct rec *)a;
    const struct rec *y = (const struct rec *)b;
    return x->key < y->key ? -1 : x->key > y->key;
}

static int by_int(const void *a, const void *b)
{
    int x = *(const int *)a, y = *(const int *)b;
    return (x > y) - (x < y);
}

int main(void)
{
    char *end;
    long l;
    unsigned long u;
    div_t d;
    ldiv_t ld;
    struct rec probe;
    struct rec *hit;
    unsigned char i, sorted;

    l = strtol(text, &end, 16);
    CHECK(1, l == -31 && end == text + 7 && *end == 'Z');
    l = strtol(text, &end, 0);
    CHECK(2, l == -31 && end == text + 7);
    CHECK(3, strtol("0755", &end, 0) == 493 && *end == 0);
    CHECK(4, strtol("0755", 0, 10) == 755 && strtol("089", &end, 0) == 0 && *end == '8');
    CHECK(5, strtol("1011012", &end, 2) == 45 && *end == '2');
    CHECK(6, strtol("+zz", &end, 36) == 1295 && *end == 0);
    CHECK(7, strtol("Zz", 0, 36) == 1295 && strtol("7fffffff", 0, 16) == 0x7FFFFFFFL);
    CHECK(8, strtol("-80000000", 0, 16) == -2147483647L - 1);
    /* no digits: the end is the start, the value 0 */
    l = strtol("  +x", &end, 10);
    CHECK(9, l == 0 && end != 0 && end[0] == ' ');
    /* "0x" without a hex digit is the number 0 followed by "x" */
    {
        static const char zx[] = "0xg";
        l = strtol(zx, &end, 16);
        CHECK(10, l == 0 && end == zx + 1);
        u = strtoul(zx, &end, 0);
        CHECK(11, u == 0 && end == zx + 1);
    }
    /* overflow */
    errno = 0;
    l = strtol("99999999999", &end, 10);
    CHECK(12, l == 0x7FFFFFFFL && errno == ERANGE && *end == 0);
    errno = 0;
    l = strtol("-2147483649", 0, 10);
    CHECK(13, l == -2147483647L - 1 && errno == ERANGE);
    errno = 0;
    l = strtol("-2147483648", 0, 10);
    CHECK(14, l == -2147483647L - 1 && errno == 0);
    errno = 0;
    u = strtoul("4294967295", &end, 10);
    CHECK(15, u == 0xFFFFFFFFUL && errno == 0 && *end == 0);
    u = strtoul("4294967296", &end, 10);
    CHECK(16, u == 0xFFFFFFFFUL && errno == ERANGE);
    errno = 0;
    u = strtoul("-99999999999", &end, 10);
    CHECK(17, u == 0xFFFFFFFFUL && errno == ERANGE);
    /* a minus negates in unsigned arithmetic */
    errno = 0;
    CHECK(18, strtoul("-1", 0, 10) == 0xFFFFFFFFUL && strtoul("-0x10", 0, 0) == 0xFFFFFFF0UL && errno == 0);
    CHECK(19, strtoul("0b1", &end, 0) == 0 && *end == 'b' && strtoul("1100", 0, 2) == 12);
    CHECK(20, strtoul("FFFFffff", 0, 16) == 0xFFFFFFFFUL && strtoul("\t\n 12", 0, 8) == 10);
    CHECK(21, atol("  -123456789") == -123456789L && atol("2147483647") == 2147483647L);
    CHECK(22, atoi("+077") == 77 && atoi("") == 0 && atoi("-") == 0);

    /* C90 leaves the direction of negative division to the implementation,
       but div must truncate and keep quot * den + rem == num */
    d = div(17, -5);
    CHECK(23, d.quot == -3 && d.rem == 2);
    d = div(-17, -5);
    CHECK(24, d.quot == 3 && d.rem == -2);
    d = div(-32767 - 1, 1);
    CHECK(25, d.quot == -32767 - 1 && d.rem == 0);
    ld = ldiv(1000000L, -7L);
    CHECK(26, ld.quot == -142857L && ld.rem == 1);
    ld = ldiv(-2147483647L, 65536L);
    CHECK(27, ld.quot == -32767L && ld.rem == -65535L);
    CHECK(28, abs(-32767) == 32767 && labs(-2147483647L) == 2147483647L && labs(0L) == 0);

    /* qsort of structs, then bsearch for present and absent keys */
    qsort(table, 7, sizeof table[0], by_key);
    sorted = 1;
    for (i = 0; i < 7; ++i)
        if (table[i].tag != (char)('a' + i))
            sorted = 0;
    CHECK(29, sorted);
    probe.key = 299;
    hit = (struct rec *)bsearch(&probe, table, 7, sizeof table[0], by_key);
    CHECK(30, hit == &table[5] && hit->tag == 'f');
    probe.key = -5;
    hit = (struct rec *)bsearch(&probe, table, 7, sizeof(struct rec), by_key);
    CHECK(31, hit == table);
    probe.key = 42;
    CHECK(32, bsearch(&probe, table, 7, sizeof table[0], by_key) == 0);
    CHECK(33, bsearch(&probe, table, 0, sizeof table[0], by_key) == 0);
    probe.key = 300;
    CHECK(34, bsearch(&probe, table, 7, sizeof table[0], by_key) == &table[6]);

    /* ints with duplicates and the extremes; sorting one or none is a no-op */
    qsort(ints, 9, sizeof(int), by_int);
    sorted = 1;
    for (i = 1; i < 9; ++i)
        if (ints[i - 1] > ints[i])
            sorted = 0;
    CHECK(35, sorted && ints[0] == -32767 - 1 && ints[8] == 32767 && ints[1] == -3 && ints[2] == -3);
    qsort(ints, 1, sizeof(int), by_int);
    qsort(ints, 0, sizeof(int), by_int);
    CHECK(36, ints[0] == -32767 - 1 && ints[1] == -3);
    e2e_finish();
    return 0;
}
