/* e2e: families=qel14,qel14e clib=object runs=always
   string.h from the object C library: the pointer parameters and results
   of functions compiled without main hold any target of their type, so
   strings in program memory and in RAM go through the same parameters. */
#include <string.h>
#include "e2e.h"

char buf[12];
char other[8] = "abc";
const char rom_text[] = "hello";

int main(void)
{
    char *p;

    CHECK(1, strlen(rom_text) == 5 && strlen(other) == 3 && strlen("") == 0);
    p = strcpy(buf, rom_text);
    CHECK(2, p == buf && buf[0] == 'h' && buf[4] == 'o' && buf[5] == 0);
    CHECK(3, strcmp(buf, rom_text) == 0 && strcmp(other, "abd") < 0 && strcmp("abd", other) > 0);
    CHECK(4, strcat(buf, other) == buf && strlen(buf) == 8 && buf[5] == 'a' && strncmp(buf, "helloab", 7) == 0);
    p = strchr(buf, 'l');
    CHECK(5, p == buf + 2 && strrchr(buf, 'l') == buf + 3 && strchr(buf, 'z') == 0);
    *strchr(buf, 'e') = 'E';
    CHECK(6, buf[1] == 'E' && buf[0] == 'h');

    memset(buf, 'x', 4);
    CHECK(7, buf[0] == 'x' && buf[3] == 'x' && buf[4] == 'o');
    memcpy(buf, "0123456789", 11);
    CHECK(8, memcmp(buf, "0123456789", 11) == 0 && memcmp(buf, other, 1) < 0);
    /* Overlapping both ways. */
    memmove(buf + 2, buf, 5);
    CHECK(9, memcmp(buf, "0101234789", 10) == 0);
    memmove(buf, buf + 3, 4);
    CHECK(10, memcmp(buf, "1234234789", 10) == 0);
    e2e_finish();
    return 0;
}
