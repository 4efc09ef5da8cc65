#include <string.h>

void *memset(void *dst, int c, size_t n)
{
    unsigned char *d = (unsigned char *)dst;

    while (n != 0) {
        *d++ = (unsigned char)c;
        --n;
    }
    return dst;
}
