/* e2e: runs=always families=qel14,qel14e (its frames and the long routines
   of strtol do not fit the banks of a Qel12 chip) stdlib.h and string.h
   mixed as a program uses them: strtol and strtoul walking one text in
   bases 2, 16, 0 and 36 through their end pointers, atoi and atol at their
   limits, memset, memcpy and memmove over arrays of structs (overlapping
   both ways), qsort and bsearch by a long member, strncpy, strncat and
   strncmp at their counts, strtok with strcspn over key=value pairs,
   strspn and strpbrk, div and ldiv at the limits with every sign */
#include <stdlib.h>
#include <string.h>
#include "e2e.h"

struct pt { int x; long y; char tag; };
static struct pt pts[5];
static struct pt one;
static char line[32];
static const char nums[] = "101 0x7FfF 0777 z9 -0 +36";

static int by_y(const void *a, const void *b)
{
    long ya = ((const struct pt *)a)->y, yb = ((const struct pt *)b)->y;
    return ya < yb ? -1 : ya > yb ? 1 : 0;
}

int main(void)
{
    char *end;
    const char *p;
    unsigned char k;
    struct pt key, *hit;

    /* strtol/strtoul walking one string through end pointers */
    p = nums;
    CHECK(1, strtol(p, &end, 2) == 5 && end == nums + 3);
    p = end;
    CHECK(2, strtoul(p, &end, 16) == 0x7FFFUL && end == nums + 10);
    p = end;
    CHECK(3, strtol(p, &end, 0) == 511L && end == nums + 15);
    p = end;
    CHECK(4, strtol(p, &end, 36) == 35L * 36 + 9 && end == nums + 18);
    p = end;
    CHECK(5, strtol(p, &end, 10) == 0L && end == nums + 21);
    p = end;
    CHECK(6, strtoul(p, &end, 36) == 3L * 36 + 6 && *end == 0);
    CHECK(7, strtol("1z", &end, 35) == 1L && *end == 'z');
    CHECK(8, strtoul("  -FF", &end, 16) == 0xFFFFFF01UL && *end == 0);
    CHECK(9, strtol("0x", &end, 0) == 0 && *end == 'x');
    /* atoi and atol at their edges */
    CHECK(11, atoi("32767") == 32767 && atoi("-32768") == -32767 - 1 && atoi(" +0") == 0);
    CHECK(12, atol("-2147483648") == -2147483647L - 1 && atol("\t 65536") == 65536L && atol("x1") == 0);
    /* structs: memset, memcpy, memcmp, whole-struct assignment */
    memset(pts, 0, sizeof pts);
    for (k = 0; k < 5; ++k) {
        pts[k].x = (int)k - 2;
        pts[k].y = 100000L * (long)(3 - (int)k);
        pts[k].tag = (char)('a' + k);
    }
    memcpy(&one, &pts[4], sizeof one);
    CHECK(13, one.x == 2 && one.y == -100000L && one.tag == 'e' && memcmp(&one, &pts[4], sizeof one) == 0);
    /* memmove of overlapping structs, up and down */
    memmove(&pts[1], &pts[0], 3 * sizeof pts[0]);
    CHECK(14, pts[1].tag == 'a' && pts[2].tag == 'b' && pts[3].tag == 'c' && pts[4].tag == 'e' && pts[3].y == 100000L);
    memmove(&pts[0], &pts[1], 4 * sizeof(struct pt));
    CHECK(15, pts[0].tag == 'a' && pts[2].tag == 'c' && pts[3].tag == 'e' && pts[4].tag == 'e' && pts[3].x == 2);
    pts[4] = one;
    pts[4].tag = 'f';
    /* qsort and bsearch by a long member */
    qsort(pts, 5, sizeof pts[0], by_y);
    CHECK(16, pts[0].y == -100000L && pts[4].y == 300000L && pts[1].y == -100000L);
    key.y = 200000L;
    hit = (struct pt *)bsearch(&key, pts, 5, sizeof pts[0], by_y);
    CHECK(17, hit == &pts[3] && hit->tag == 'b');
    key.y = 0;
    CHECK(18, bsearch(&key, pts, 5, sizeof pts[0], by_y) == 0);
    /* strncpy, strncat, strncmp at their limits */
    memset(line, '#', sizeof line);
    strncpy(line, "abc", 3);
    CHECK(19, line[2] == 'c' && line[3] == '#');
    strncpy(line, "", 4);
    CHECK(20, line[0] == 0 && line[3] == 0 && line[4] == '#');
    strcpy(line, "key");
    strncat(line, "=value", 0);
    CHECK(21, strcmp(line, "key") == 0);
    strncat(line, "=value", 6);
    strncat(line, "!!", 1);
    CHECK(22, strcmp(line, "key=value!") == 0);
    CHECK(23, strncmp(line, "key=valuE", 8) == 0 && strncmp(line, "key=valuE", 9) > 0 && strncmp("a", "b", 1) < 0);
    CHECK(24, strncmp("\xff", "\x01", 1) > 0 && strncmp("abc", "abd", 65535u) < 0);
    /* strtok over key=value pairs */
    strcpy(line, "a=1;bb=22;;c=");
    k = 0;
    for (p = strtok(line, ";"); p != 0; p = strtok(0, ";")) {
        size_t n = strcspn(p, "=");
        k = (unsigned char)(k * 10 + n);
    }
    CHECK(25, k == 121);
    /* strspn / strcspn / strpbrk on the same text */
    CHECK(26, strspn("0123abc", "0123456789") == 4 && strcspn("0123abc", "cba") == 4);
    strcpy(line, "hello, world");
    CHECK(27, strpbrk(line, " ,") == line + 5 && strpbrk(line + 6, ",") == 0 && strpbrk(line, "dw") == line + 7);
    CHECK(28, strspn("aaa", "a") == 3 && strcspn("aaa", "a") == 0 && strpbrk("", "a") == 0);
    /* div, ldiv, labs */
    {
        div_t d = div(-32767 - 1, -1 + 2);
        ldiv_t q = ldiv(-2147483647L - 1, 10L);
        CHECK(29, d.quot == -32767 - 1 && d.rem == 0);
        CHECK(30, q.quot == -214748364L && q.rem == -8L);
        q = ldiv(2147483647L, -10L);
        CHECK(31, q.quot == -214748364L && q.rem == 7L);
        CHECK(32, labs(-2147483647L) == 2147483647L && abs(-32767) == 32767 && abs(0) == 0);
        d = div(7, -32767 - 1);
        CHECK(33, d.quot == 0 && d.rem == 7);
    }
    e2e_finish();
    return 0;
}
