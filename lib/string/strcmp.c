#include <string.h>

int strcmp(const char *a, const char *b)
{
    while (*a == *b) {
        if (*a == 0)
            return 0;
        ++a;
        ++b;
    }
    return (unsigned char)*a < (unsigned char)*b ? -1 : 1;
}
