#include <string.h>

int memcmp(const void *a, const void *b, size_t n)
{
    const unsigned char *p = (const unsigned char *)a;
    const unsigned char *q = (const unsigned char *)b;

    while (n != 0) {
        if (*p != *q)
            return *p < *q ? -1 : 1;
        ++p;
        ++q;
        --n;
    }
    return 0;
}
