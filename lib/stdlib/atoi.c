#include <stdlib.h>

/* The digits of `s` in base 10 after blanks and an optional sign, as
   strtol(s, NULL, 10) gives them for every value an int holds. It calls
   nothing, so that it fits the two-level return stack of Qel12 beside its
   caller (strtol goes through atol, __strtoul and the long multiply). */
int atoi(const char *s)
{
    unsigned int v = 0;
    unsigned char d, negative = 0;

    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
        ++s;
    if (*s == '-' || *s == '+') {
        negative = *s == '-';
        ++s;
    }
    for (; *s >= '0' && *s <= '9'; ++s) {
        d = (unsigned char)(*s - '0');
        v = (v << 3) + (v << 1) + d;
    }
    return negative ? (int)(0 - v) : (int)v;
}
