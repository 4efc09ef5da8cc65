#include <string.h>

int strncmp(const char *a, const char *b, size_t n)
{
    while (n != 0) {
        if (*a != *b)
            return (unsigned char)*a < (unsigned char)*b ? -1 : 1;
        if (*a == 0)
            break;
        ++a;
        ++b;
        --n;
    }
    return 0;
}
