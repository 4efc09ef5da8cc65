/* The printing engine of printf and sprintf.

   The compiler builds this file for each program with one macro per printf
   feature the program's format strings use (TEN for %d, LONG for the l
   modifier, WIDTH for a field width, ...) and one per printing function it
   calls (PRINTF, SPRINTF), so a program carries only the code it needs.
   Conversions a program never uses are printed as they are written. */
#include <stdio.h>
#include <stdarg.h>

#if defined(HEXLOWCASE) || defined(HEXUPCASE)
#define DP_HEX
#endif
#if defined(EFMT) || defined(FFMT) || defined(GFMT)
#define DP_FLOAT
#endif
#if defined(TEN) || defined(UNSIGN) || defined(EIGHT) || defined(DP_HEX) || defined(POINTER)
#define DP_INT
#endif
#if defined(DP_INT) || defined(DP_FLOAT) || defined(STRING) || defined(CHAR)
#define DP_FIELD
#endif
/* The flags of a format the compiler does not read (sprintf's) come from
   the types of the arguments, which name one sign flag and not the other for
   integers, and no zero fill for floats: the two sign flags share their code,
   and floats bring the zero fill with them. */
#if defined(SPCSIGN) || defined(MANSIGN)
#define DP_SIGNS
#endif
#if defined(FILL) || defined(DP_FLOAT)
#define DP_FILL
#endif

#ifdef LONG
typedef unsigned long dp_uint;
#else
typedef unsigned int dp_uint;
#endif

#define DP_LEFT 0x01
#define DP_PLUS 0x02
#define DP_SPACE 0x04
#define DP_ALT 0x08
#define DP_ZERO 0x10
#define DP_LONG 0x20
#define DP_UPPER 0x40

#ifdef DP_FLOAT
#define DP_BUFSIZE 32
#define DP_MAXPREC 12
#else
#define DP_BUFSIZE 12
#endif

/* One character out: into the buffer for sprintf, else through putch. */
#if defined(SPRINTF) && defined(PRINTF)
#define DP_OUT(ch)                  \
    do {                            \
        if (buffer != 0)            \
            *buffer++ = (ch);       \
        else                        \
            putch(ch);              \
        ++count;                    \
    } while (0)
#elif defined(SPRINTF)
#define DP_OUT(ch)                  \
    do {                            \
        *buffer++ = (ch);           \
        ++count;                    \
    } while (0)
#else
#define DP_OUT(ch)                  \
    do {                            \
        putch(ch);                  \
        ++count;                    \
    } while (0)
#endif

static int doprnt(char *buffer, const char *f, va_list ap)
{
    char c;
    int count = 0;
#ifdef DP_FIELD
    char digits[DP_BUFSIZE];
    const char *body;
    int len, width, prec, pad;
    char sign, prefix;
    unsigned char flags, d;
#endif
#ifdef DP_INT
    dp_uint value;
    unsigned char base;
#endif
#ifdef DP_FLOAT
    double fv, scale, half;
    int exp10, n;
    unsigned long ip;
    char conv;
    unsigned char strip, zeros, lead;
    unsigned char izeros, isplit; /* zeros that end the integer part of %f */
#endif

#ifndef SPRINTF
    (void)buffer;
#endif
    while ((c = *f++) != 0) {
        if (c != '%') {
            DP_OUT(c);
            continue;
        }
#ifdef DP_FIELD
        flags = 0;
        width = 0;
        prec = -1;
        sign = 0;
        prefix = 0;
        body = digits;
        len = 0;
#endif
#ifdef DP_FLOAT
        izeros = 0;
        isplit = 0;
#endif
        for (;;) {
            c = *f++;
#ifdef LEFT
            if (c == '-') {
                flags |= DP_LEFT;
                continue;
            }
#endif
#ifdef DP_SIGNS
            if (c == '+') {
                flags |= DP_PLUS;
                continue;
            }
            if (c == ' ') {
                flags |= DP_SPACE;
                continue;
            }
#endif
#ifdef ALTERN
            if (c == '#') {
                flags |= DP_ALT;
                continue;
            }
#endif
#ifdef DP_FILL
            if (c == '0') {
                flags |= DP_ZERO;
                continue;
            }
#endif
            break;
        }
#ifdef WIDTH
#ifdef STAR
        if (c == '*') {
            width = va_arg(ap, int);
            if (width < 0) {
                flags |= DP_LEFT;
                width = -width;
            }
            c = *f++;
        }
#endif
        while (c >= '0' && c <= '9') {
            width = width * 10 + (int)(c & 0x0F);
            c = *f++;
        }
#endif
#ifdef PRECISION
        if (c == '.') {
            prec = 0;
            c = *f++;
#ifdef STAR
            if (c == '*') {
                prec = va_arg(ap, int);
                c = *f++;
            }
#endif
            while (c >= '0' && c <= '9') {
                prec = prec * 10 + (int)(c & 0x0F);
                c = *f++;
            }
        }
#endif
#ifdef LONG
        if (c == 'l') {
            flags |= DP_LONG;
            c = *f++;
        }
#endif
        while (c == 'h')
            c = *f++;
        switch (c) {
        case '%':
            /* kept whatever the features say: formats that the compiler
               does not read (sprintf's) may hold it */
            DP_OUT('%');
            continue;
#ifdef COUNT
        case 'n':
#ifdef LONG
            if (flags & DP_LONG) {
                *va_arg(ap, long *) = count;
                continue;
            }
#endif
            *va_arg(ap, int *) = count;
            continue;
#endif
#ifdef CHAR
        case 'c':
            digits[0] = (char)va_arg(ap, int);
            len = 1;
            prec = 0;
            break;
#endif
#ifdef STRING
        case 's':
            body = va_arg(ap, const char *);
            while (body[len] != 0 && (prec < 0 || len < prec))
                ++len;
            prec = 0;
            break;
#endif
#ifdef DP_INT
#ifdef TEN
        case 'd':
        case 'i':
#endif
#ifdef UNSIGN
        case 'u':
#endif
#ifdef EIGHT
        case 'o':
#endif
#ifdef DP_HEX
        case 'x':
        case 'X':
#endif
#ifdef POINTER
        case 'p':
#endif
            base = 10;
            if (c == 'o')
                base = 8;
            else if (c == 'x' || c == 'p')
                base = 16;
            else if (c == 'X') {
                base = 16;
                flags |= DP_UPPER;
            }
#ifdef POINTER
            if (c == 'p')
                value = (unsigned int)va_arg(ap, void *);
            else
#endif
#ifdef LONG
            if (flags & DP_LONG)
                value = va_arg(ap, unsigned long);
            else
#endif
            if (c == 'd' || c == 'i')
                value = (dp_uint)(long)va_arg(ap, int);
            else
                value = va_arg(ap, unsigned int);
            if (c == 'd' || c == 'i') {
#ifdef LONG
                if ((long)value < 0) {
#else
                if ((int)value < 0) {
#endif
                    sign = '-';
                    value = 0 - value;
                } else if (flags & DP_PLUS)
                    sign = '+';
                else if (flags & DP_SPACE)
                    sign = ' ';
            }
            /* digits from the right end of the buffer */
            len = 0;
            while (value != 0) {
                d = (unsigned char)(value % base);
                value /= base;
                digits[DP_BUFSIZE - 1 - len] = (char)(d < 10 ? '0' + d : ((flags & DP_UPPER) ? 'A' - 10 : 'a' - 10) + d);
                ++len;
            }
            if (prec < 0 && len == 0) {
                digits[DP_BUFSIZE - 1] = '0';
                len = 1;
            }
            if (prec >= 0)
                flags &= ~DP_ZERO;
            /* from here prec counts the zeros in front of the digits, which
               the field puts out (a precision may be wider than the
               buffer); every other conversion leaves it 0 */
            prec -= len;
#ifdef ALTERN
            if (flags & DP_ALT) {
                if (base == 8 && prec <= 0 && (len == 0 || digits[DP_BUFSIZE - len] != '0')) {
                    digits[DP_BUFSIZE - 1 - len] = '0';
                    ++len;
                } else if (base == 16 && len != 0 && c != 'p' &&
                           !(len == 1 && digits[DP_BUFSIZE - 1] == '0'))
                    prefix = c;
            }
#endif
            body = digits + DP_BUFSIZE - len;
            break;
#endif
#ifdef DP_FLOAT
#ifdef EFMT
        case 'e':
        case 'E':
#endif
#ifdef FFMT
        case 'f':
#endif
#ifdef GFMT
        case 'g':
        case 'G':
#endif
            fv = va_arg(ap, double);
            if (fv < 0.0) {
                sign = '-';
                fv = -fv;
            } else if (flags & DP_PLUS)
                sign = '+';
            else if (flags & DP_SPACE)
                sign = ' ';
            if (prec < 0)
                prec = 6;
            if (prec > DP_MAXPREC)
                prec = DP_MAXPREC;
            conv = c;
            if (c == 'E' || c == 'G') {
                flags |= DP_UPPER;
                conv = (char)(c + ('a' - 'A'));
            }
            /* the decimal exponent, and the value scaled into [1, 10) by
               one product or quotient with a power of ten (exact while it
               fits the mantissa), not a rounding at each step */
            exp10 = 0;
            scale = fv;
            if (fv != 0.0) {
                half = 1.0;
                if (fv >= 10.0) {
                    while (fv >= half * 10.0) {
                        half = half * 10.0;
                        ++exp10;
                    }
                    scale = fv / half;
                } else {
                    while (fv * half < 1.0) {
                        half = half * 10.0;
                        --exp10;
                    }
                    scale = fv * half;
                }
            }
            strip = 0;
            if (conv == 'g') {
                if (prec == 0)
                    prec = 1;
                strip = (unsigned char)!(flags & DP_ALT);
                /* the style follows the exponent of the value rounded to
                   prec digits (9.5 with %.1g is 1e+01) */
                half = 0.5;
                for (n = prec; --n != 0;)
                    half = half / 10.0;
                n = exp10;
                if (scale + half >= 10.0)
                    ++n;
                if (n < -4 || n >= prec) {
                    conv = 'e';
                    prec -= 1;
                } else {
                    conv = 'f';
                    prec -= 1 + n;
                }
            }
            /* %f of a value past an unsigned long: its first nine digits
               (more than the form holds), rounded, then zeros for the rest
               of the integer part and the fraction */
            if (conv == 'f' && fv >= 4294967040.0) {
                izeros = (unsigned char)(exp10 - 8);
                fv = scale * 100000000.0;
            }
            if (conv == 'e')
                fv = scale;
            /* a value below 1 whose first digit shows takes its digits from
               the scaled value too, after the zeros behind the point */
            zeros = 0;
            if (conv == 'f' && exp10 < 0 && prec + exp10 >= 0) {
                zeros = (unsigned char)-exp10;
                fv = scale;
            }
            /* round at the last digit kept; in the %f style the half is
               added to the fraction alone (taking the integer part off is
               exact), where it is not lost beside a large integer part
               (65535 with %.0f in the 24-bit form), a carry going to the
               integer */
            scale = 0.5;
            for (n = prec - zeros; n != 0; --n)
                scale = scale / 10.0;
            if (izeros != 0)
                scale = 0.5;
            if (conv == 'e' || zeros != 0) {
                fv = fv + scale;
                if (fv >= 10.0) {
                    fv = fv / 10.0;
                    ++exp10;
                    if (zeros != 0)
                        --zeros;
                }
                ip = (unsigned long)fv;
                fv = fv - (double)ip;
            } else {
                ip = (unsigned long)fv;
                fv = fv - (double)ip + scale;
                if (fv >= 1.0) {
                    fv = fv - 1.0;
                    ++ip;
                }
                if (izeros != 0)
                    fv = 0.0;
            }
            lead = (unsigned char)ip;
            if (zeros != 0)
                ip = 0;
            /* the integer part, from the right end of a scratch area */
            n = 0;
            do {
                digits[DP_BUFSIZE - 1 - n] = (char)('0' + (unsigned char)(ip % 10));
                ip /= 10;
                ++n;
            } while (ip != 0);
            for (len = 0; len < n; ++len)
                digits[len] = digits[DP_BUFSIZE - n + len];
            isplit = (unsigned char)len;
            if (prec > 0 || (flags & DP_ALT))
                digits[len++] = '.';
            for (n = prec; n != 0; --n) {
                if (zeros != 0) {
                    d = --zeros != 0 ? 0 : lead;
                } else {
                    fv = fv * 10.0;
                    d = (unsigned char)fv;
                    fv = fv - (double)d;
                }
                digits[len++] = (char)('0' + d);
            }
            if (strip && prec > 0) {
                while (digits[len - 1] == '0')
                    --len;
                if (digits[len - 1] == '.')
                    --len;
            }
            if (conv == 'e') {
                digits[len++] = (flags & DP_UPPER) ? 'E' : 'e';
                if (exp10 < 0) {
                    digits[len++] = '-';
                    exp10 = -exp10;
                } else
                    digits[len++] = '+';
                digits[len++] = (char)(exp10 / 10 + (int)'0');
                digits[len++] = (char)(exp10 % 10 + (int)'0');
            }
            prec = 0;
            break;
#endif
        default:
            /* a conversion this program does not use: printed as written */
            DP_OUT('%');
            if (c == 0)
                --f;
            else
                DP_OUT(c);
            continue;
        }
#ifdef DP_FIELD
#if defined(DP_FILL) && (defined(LEFT) || defined(STAR))
        /* a field filled on the right takes blanks, never zeros */
        if (flags & DP_LEFT)
            flags &= ~DP_ZERO;
#endif
        /* the field: sign, 0x, zeros or blanks, the text */
        pad = width - len - (sign != 0) - (prefix != 0 ? 2 : 0);
#ifdef DP_INT
        if (prec > 0)
            pad -= prec;
#endif
#ifdef DP_FLOAT
        pad -= izeros;
#endif
        if (!(flags & (DP_LEFT | DP_ZERO)))
            for (; pad > 0; --pad)
                DP_OUT(' ');
        if (sign != 0)
            DP_OUT(sign);
        if (prefix != 0) {
            DP_OUT('0');
            DP_OUT(prefix);
        }
        if (flags & DP_ZERO)
            for (; pad > 0; --pad)
                DP_OUT('0');
#ifdef DP_INT
        for (; prec > 0; --prec)
            DP_OUT('0');
#endif
        while (len != 0) {
#ifdef DP_FLOAT
            if (body == digits + isplit)
                for (; izeros != 0; --izeros)
                    DP_OUT('0');
#endif
            DP_OUT(*body);
            ++body;
            --len;
        }
#ifdef DP_FLOAT
        for (; izeros != 0; --izeros)
            DP_OUT('0');
#endif
        for (; pad > 0; --pad)
            DP_OUT(' ');
#endif
    }
#ifdef SPRINTF
    if (buffer != 0)
        *buffer = 0;
#endif
    return count;
}

#ifdef PRINTF
int printf(const char *format, ...)
{
    va_list ap;

    va_start(ap, format);
    return doprnt(0, format, ap);
}
#endif

#ifdef SPRINTF
int sprintf(char *buffer, const char *format, ...)
{
    va_list ap;

    va_start(ap, format);
    return doprnt(buffer, format, ap);
}
#endif
