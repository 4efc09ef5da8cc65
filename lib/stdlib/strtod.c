#include <stdlib.h>
#include <errno.h>
#include <float.h>
#include <math.h>

/* Decimal digits, an optional fraction and exponent. The digits are
   gathered in a long as far as they fit, zeros held back until a digit
   other than zero follows them (3.750000 is 375 hundredths, which the
   24-bit form holds exactly, and 1000 is 1 thousand), so short numbers
   convert exactly. */
double strtod(const char *s, char **end)
{
    const char *p = s;
    unsigned long digits = 0;
    int scale = 0, e = 0, zeros = 0;
    unsigned char negative = 0, eneg = 0, any = 0, point = 0, d, tiny;
    double v, ten;
    union {
        double d;
        unsigned char c[sizeof(double)];
    } u;

    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    for (;; ++p) {
        if (*p == '.' && !point) {
            point = 1;
            continue;
        }
        if (*p < '0' || *p > '9')
            break;
        any = 1;
        if (point)
            --scale;
        d = (unsigned char)(*p - '0');
        ++zeros;
        if (d == 0)
            continue;
        /* the zeros held back, then the digit; what no longer fits is
           dropped, a power of ten each */
        for (; zeros != 0 && digits < 400000000UL; --zeros)
            digits = digits * 10;
        if (zeros == 0)
            digits += d;
        scale += zeros;
        zeros = 0;
    }
    scale += zeros;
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
    /* the digits times or over one power of ten, exact while it fits the
       mantissa (0.001 is 1 / 1000.0, one rounding, not three); a scale
       beyond the range of the power goes in steps of 1e30 first */
    v = (double)digits;
    e = scale < 0 ? -scale : scale;
    /* A value that may be near the smallest normal one is worked out 2^64
       times larger, where its last rounding is not cut short: 32 added to
       the top byte adds 64 to the exponent (its high seven bits are that
       byte's after the sign, in either form). Below DBL_MIN the nearer of
       it and 0 stands for the value (the text of DBL_MIN, a little under
       it, gives DBL_MIN). */
    tiny = scale < -30 && digits != 0;
    if (tiny) {
        u.d = v;
        u.c[sizeof(double) - 1] += 32;
        v = u.d;
    }
    for (; e > 30; e -= 30)
        v = scale < 0 ? v / 1e30 : v * 1e30;
    ten = 1.0;
    for (; e != 0; --e)
        ten = ten * 10.0;
    v = scale < 0 ? v / ten : v * ten;
    if (tiny) {
        /* the exponent is 2 times d plus the next byte's top bit: from 65
           up it stays normal once 64 is taken off; 64 (half of DBL_MIN up
           to it) gives DBL_MIN */
        u.d = v;
        d = u.c[sizeof(double) - 1] & 0x7F;
        if (d > 32 || (d == 32 && (u.c[sizeof(double) - 2] & 0x80) != 0)) {
            u.c[sizeof(double) - 1] -= 32;
            v = u.d;
        } else
            v = d == 32 ? DBL_MIN : 0.0;
    }
    /* out of range: HUGE_VAL for a value too large, 0 for one too small,
       and ERANGE */
    if (v > DBL_MAX) {
        errno = ERANGE;
        v = HUGE_VAL;
    } else if (v == 0.0 && digits != 0)
        errno = ERANGE;
    return negative ? -v : v;
}
