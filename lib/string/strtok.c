#include <string.h>

static char *strtok_next;

char *strtok(char *s, const char *delim)
{
    char *start;

    if (s == NULL)
        s = strtok_next;
    if (s == NULL)
        return NULL;
    s += strspn(s, delim);
    if (*s == 0) {
        strtok_next = NULL;
        return NULL;
    }
    start = s;
    s += strcspn(s, delim);
    if (*s != 0)
        *s++ = 0;
    else
        s = NULL;
    strtok_next = s;
    return start;
}
