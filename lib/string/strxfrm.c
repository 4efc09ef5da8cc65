#include <string.h>

/* One locale only: the transformed string is the string itself. */
size_t strxfrm(char *dst, const char *src, size_t n)
{
    size_t len = strlen(src);

    if (n != 0) {
        strncpy(dst, src, n);
        if (len >= n)
            dst[n - 1] = 0;
    }
    return len;
}
