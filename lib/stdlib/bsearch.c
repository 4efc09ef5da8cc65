#include <stdlib.h>

void *bsearch(const void *key, const void *base, size_t count, size_t size,
              int (*compare)(const void *, const void *))
{
    const unsigned char *lo = (const unsigned char *)base;
    const unsigned char *mid;
    size_t half;
    int c;

    while (count != 0) {
        half = count >> 1;
        mid = lo + half * size;
        c = (*compare)(key, mid);
        if (c == 0)
            return (void *)mid;
        if (c > 0) {
            lo = mid + size;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return NULL;
}
