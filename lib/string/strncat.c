#include <string.h>

char *strncat(char *dst, const char *src, size_t n)
{
    char *d = dst;

    while (*d != 0)
        ++d;
    while (n != 0 && *src != 0) {
        *d++ = *src++;
        --n;
    }
    *d = 0;
    return dst;
}
