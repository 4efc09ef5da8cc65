#include <string.h>

char *strstr(const char *s, const char *sub)
{
    size_t n = strlen(sub);

    if (n == 0)
        return (char *)s;
    while (*s != 0) {
        if (*s == *sub && strncmp(s, sub, n) == 0)
            return (char *)s;
        ++s;
    }
    return NULL;
}
