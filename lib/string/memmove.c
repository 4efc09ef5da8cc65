#include <string.h>

void *memmove(void *dst, const void *src, size_t n)
{
    unsigned char *d = (unsigned char *)dst;
    const unsigned char *s = (const unsigned char *)src;

    if (d <= s || d >= s + n) {
        while (n != 0) {
            *d++ = *s++;
            --n;
        }
    } else {
        /* overlapping with the destination above: copy from the end */
        d += n;
        s += n;
        while (n != 0) {
            --d;
            --s;
            *d = *s;
            --n;
        }
    }
    return dst;
}
