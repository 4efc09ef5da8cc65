#include <stdlib.h>
#include <errno.h>

extern unsigned long __strtoul(const char *s, char **end, int base, unsigned char *flags);

long strtol(const char *s, char **end, int base)
{
    unsigned char flags;
    unsigned long v = __strtoul(s, end, base, &flags);

    if (flags & 1) {
        if (v > 0x80000000UL) {
            errno = ERANGE;
            return (long)0x80000000UL;
        }
        return (long)(0 - v);
    }
    if (v > 0x7FFFFFFFUL) {
        errno = ERANGE;
        return 0x7FFFFFFFL;
    }
    return (long)v;
}
