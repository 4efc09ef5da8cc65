#include <stdlib.h>
#include <errno.h>

/* Shared by strtol: the digits of `s` in `base` (0: from the prefix), with
   an optional sign. *flags has bit 0 set when a '-' was read and bit 1 when
   the digits overflowed, which gives ULONG_MAX and ERANGE. A "0x" with no
   hex digit after it is the number 0 followed by the "x". */
unsigned long __strtoul(const char *s, char **end, int base, unsigned char *flags)
{
    const char *p = s;
    unsigned long value = 0;
    unsigned long limit;
    unsigned char d, any = 0, over = 0, prefix = 0;

    *flags = 0;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    if (*p == '-' || *p == '+') {
        *flags = *p == '-';
        ++p;
    }
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        prefix = 1;
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = *p == '0' ? 8 : 10;
    }
    if (base < 2 || base > 36) {
        if (end != NULL)
            *end = (char *)s;
        return 0;
    }
    limit = 0xFFFFFFFFUL / (unsigned long)base;
    for (;; ++p) {
        if (*p >= '0' && *p <= '9')
            d = (unsigned char)(*p - '0');
        else if (*p >= 'a' && *p <= 'z')
            d = (unsigned char)(*p - 'a' + 10);
        else if (*p >= 'A' && *p <= 'Z')
            d = (unsigned char)(*p - 'A' + 10);
        else
            break;
        if (d >= (unsigned char)base)
            break;
        any = 1;
        if (value > limit || value * (unsigned long)base > 0xFFFFFFFFUL - d)
            over = 1;
        value = value * (unsigned long)base + d;
    }
    if (end != NULL)
        *end = (char *)(any ? p : prefix ? p - 1 : s);
    if (over) {
        *flags |= 2;
        errno = ERANGE;
        return 0xFFFFFFFFUL;
    }
    return value;
}
