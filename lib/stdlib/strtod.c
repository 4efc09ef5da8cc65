#include <stdlib.h>

/* Decimal digits, an optional fraction and exponent. The digits are
   gathered in a long as far as they fit, so short numbers convert exactly. */
double strtod(const char *s, char **end)
{
    const char *p = s;
    unsigned long digits = 0;
    int scale = 0, e = 0;
    unsigned char negative = 0, eneg = 0, any = 0;
    double v, ten;

    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    for (; *p >= '0' && *p <= '9'; ++p) {
        any = 1;
        if (digits < 400000000UL)
            digits = digits * 10 + (unsigned char)(*p - '0');
        else
            ++scale;
    }
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p) {
            any = 1;
            if (digits < 400000000UL) {
                digits = digits * 10 + (unsigned char)(*p - '0');
                --scale;
            }
        }
    }
    if (!any) {
        if (end != NULL)
            *end = (char *)s;
        return 0.0;
    }
    if (*p == 'e' || *p == 'E') {
        const char *q = p + 1;
        if (*q == '-' || *q == '+')
            eneg = *q++ == '-';
        if (*q >= '0' && *q <= '9') {
            for (; *q >= '0' && *q <= '9'; ++q)
                if (e < 1000)
                    e = e * 10 + (int)(*q - '0');
            p = q;
            scale += eneg ? -e : e;
        }
    }
    if (end != NULL)
        *end = (char *)p;
    v = (double)digits;
    ten = 10.0;
    if (scale < 0) {
        for (; scale != 0; ++scale)
            v = v / ten;
    } else {
        for (; scale != 0; --scale)
            v = v * ten;
    }
    return negative ? -v : v;
}
