/* e2e: runs=always families=qel14,qel14e string.h at its edges: strncpy's
   zero padding and missing terminator, strncat's count, strrchr and strchr
   for the terminator, strstr, memmove overlapping both ways, memcmp's
   unsigned bytes, strspn/strcspn/strpbrk and strtok over one buffer,
   with arguments both from constant strings and from RAM */
#include <string.h>
#include "e2e.h"

static char buf[16];
static char work[24];
static const char *const words[] = {"alpha", "beta", "", "gamma"};
static char ram_text[] = "one,two;;three";
static unsigned char bytes[6] = {1, 0x80, 0xFF, 3, 4, 5};

int main(void)
{
    char *t;
    unsigned char i, n;

    /* strncpy pads with zeros and leaves no terminator when it fills */
    memset(buf, 'x', sizeof buf);
    t = strncpy(buf, "ab", 5);
    CHECK(1, t == buf && buf[0] == 'a' && buf[1] == 'b' && buf[2] == 0 && buf[4] == 0 && buf[5] == 'x');
    strncpy(buf, "abcdef", 3);
    CHECK(2, buf[2] == 'c' && buf[3] == 0 && buf[5] == 'x');
    strncpy(buf, words[1], 0);
    CHECK(3, buf[0] == 'a');

    /* strncat appends at most n and always terminates */
    strcpy(work, "ab");
    t = strncat(work, "cdef", 2);
    CHECK(4, t == work && strcmp(work, "abcd") == 0);
    strncat(work, words[2], 5);
    strncat(work, "xy", 10);
    CHECK(5, strcmp(work, "abcdxy") == 0 && strlen(work) == 6);
    strcat(work, words[3]);
    CHECK(6, strcmp(work, "abcdxygamma") == 0);

    /* the terminator is part of the string for strchr and strrchr */
    CHECK(7, strchr(work, 0) == work + 11 && strrchr(work, 0) == work + 11);
    CHECK(8, strrchr(work, 'a') == work + 10 && strchr(work, 'a') == work);
    CHECK(9, strrchr("abc", 'z') == 0 && strrchr(words[2], 'a') == 0);
    CHECK(10, strrchr(ram_text, ',') == ram_text + 3 && strrchr(ram_text, ';') == ram_text + 8);

    /* strstr: empty needle, at the end, overlapping candidates, absent */
    CHECK(11, strstr(work, "") == work);
    CHECK(12, strstr(work, "mma") == work + 8 && strstr(work, "gammaa") == 0);
    CHECK(13, strstr("aaab", "aab") != 0 && *strstr("aaab", "aab") == 'a' && strstr("aaab", "aab")[2] == 'b');
    CHECK(14, strstr("", "a") == 0 && strstr(words[0], "ph") != 0);

    /* strcmp and strncmp order bytes as unsigned char */
    work[0] = (char)0xE0;
    work[1] = 0;
    CHECK(15, strcmp(work, "a") > 0 && strcmp("a", work) < 0);
    CHECK(16, strncmp("abcX", "abcY", 3) == 0 && strncmp("abcX", "abcY", 4) < 0);
    CHECK(17, strncmp("ab", "abc", 5) < 0 && strncmp("", "", 3) == 0 && strncmp("x", "y", 0) == 0);

    /* memcmp and memchr read bytes as unsigned char */
    CHECK(18, memcmp(bytes, bytes + 1, 1) < 0 && memcmp(bytes + 1, bytes, 1) > 0);
    CHECK(19, memcmp(bytes + 2, bytes + 1, 1) > 0 && memcmp(bytes, bytes, 0) == 0);
    CHECK(20, memchr(bytes, 0xFF, 6) == bytes + 2 && memchr(bytes, 0x80 - 256, 6) == bytes + 1);
    CHECK(21, memchr(bytes, 9, 6) == 0 && memchr(bytes, 5, 5) == 0);

    /* memmove forwards and backwards over the same buffer */
    for (i = 0; i < 10; ++i)
        work[i] = (char)('0' + i);
    t = memmove(work + 2, work, 5);
    CHECK(22, t == work + 2 && memcmp(work, "0101234789", 10) == 0);
    for (i = 0; i < 10; ++i)
        work[i] = (char)('0' + i);
    memmove(work, work + 3, 6);
    CHECK(23, memcmp(work, "3456786789", 10) == 0);
    memmove(work, work, 4);
    memmove(work + 1, "QR", 2);
    CHECK(24, memcmp(work, "3QR6", 4) == 0);
    memset(work + 2, 0x1FF, 3);
    CHECK(25, (unsigned char)work[2] == 0xFF && (unsigned char)work[4] == 0xFF && work[5] == '8');

    /* strspn, strcspn, strpbrk */
    CHECK(26, strspn("  \tab", " \t") == 3 && strspn("abc", "") == 0 && strspn("", "a") == 0);
    CHECK(27, strcspn(ram_text, ";,") == 3 && strcspn("abc", "") == 3);
    CHECK(28, strpbrk(ram_text, ";") == ram_text + 7 && strpbrk("abc", "xyz") == 0);

    /* strtok: delimiters run together, change between calls, end */
    t = strtok(ram_text, ",;");
    CHECK(29, t == ram_text && strcmp(t, "one") == 0);
    t = strtok(0, ";");
    CHECK(30, t != 0 && strcmp(t, "two") == 0);
    t = strtok(0, ";");
    CHECK(31, t != 0 && strcmp(t, "three") == 0);
    CHECK(32, strtok(0, ";") == 0 && strtok(0, ";") == 0);
    strcpy(work, ";;;");
    CHECK(33, strtok(work, ";") == 0);
    strcpy(work, " a b ");
    n = 0;
    for (t = strtok(work, " "); t != 0; t = strtok(0, " "))
        n += (unsigned char)*t;
    CHECK(34, n == (unsigned char)('a' + 'b'));

    /* an array of pointers to constant strings, walked through a pointer
       to pointer */
    {
        const char *const *pp = words;
        size_t total = 0;
        for (i = 0; i < 4; ++i)
            total += strlen(*pp++);
        CHECK(35, total == 14 && strcmp(pp[-1], "gamma") == 0 && *pp[-4] == 'a');
    }
    e2e_finish();
    return 0;
}
