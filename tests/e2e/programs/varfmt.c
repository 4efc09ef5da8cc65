/* e2e: runs=always families=qel14,qel14e (its frames outgrow a Qel12 bank)
   a program's own variadic formatter, as firmware writes one in place of
   sprintf: a format walked with va_arg over int, unsigned, long, char and
   string arguments, a field width, the digits built in a local buffer.
   With a 60-byte output buffer the formatter's parameter area moves to
   bank 2 while the program is laid out; the one-byte argument pointer the
   engine walks must follow it to that bank pair (it read bank 0: wrong
   numbers on the Qel14E chip, a read past the memory of the Qel14 one). */
#include <stdarg.h>
#include <string.h>
#include "e2e.h"

static char buf[60];

static int engine(char *out, const char *f, va_list ap)
{
    char digits[12];
    const char *body;
    int count = 0, len, width, pad;
    char c, sign;
    unsigned char longarg, base, d;
    unsigned long value;

    while ((c = *f++) != 0) {
        if (c != '%') {
            out[count++] = c;
            continue;
        }
        width = 0;
        sign = 0;
        longarg = 0;
        body = digits;
        len = 0;
        c = *f++;
        while (c >= '0' && c <= '9') {
            width = width * 10 + (c - '0');
            c = *f++;
        }
        if (c == 'l') {
            longarg = 1;
            c = *f++;
        }
        switch (c) {
        case 'c':
            digits[0] = (char)va_arg(ap, int);
            len = 1;
            break;
        case 's':
            body = va_arg(ap, const char *);
            len = (int)strlen(body);
            break;
        case 'd':
        case 'u':
        case 'x':
            base = c == 'x' ? 16 : 10;
            if (longarg)
                value = va_arg(ap, unsigned long);
            else if (c == 'd')
                value = (unsigned long)(long)va_arg(ap, int);
            else
                value = va_arg(ap, unsigned int);
            if (c == 'd' && (long)value < 0) {
                sign = '-';
                value = 0 - value;
            }
            do {
                d = (unsigned char)(value % base);
                value /= base;
                digits[11 - len] = (char)(d < 10 ? '0' + d : 'a' - 10 + d);
                ++len;
            } while (value != 0);
            body = digits + 12 - len;
            break;
        default:
            out[count++] = c;
            continue;
        }
        for (pad = width - len - (sign != 0); pad > 0; --pad)
            out[count++] = ' ';
        if (sign != 0)
            out[count++] = sign;
        while (len-- != 0)
            out[count++] = *body++;
    }
    out[count] = 0;
    return count;
}

static int format(char *out, const char *f, ...)
{
    va_list ap;
    int n;

    va_start(ap, f);
    n = engine(out, f, ap);
    va_end(ap);
    return n;
}

int main(void)
{
    CHECK(1, format(buf, "%d|%d", 12, -1) == 5 && strcmp(buf, "12|-1") == 0);
    CHECK(2, format(buf, "%d %d %d %d %ld %u %c %s", 1, 2, 3, 4, 5L, 6u, '7', "8") == 15);
    CHECK(3, strcmp(buf, "1 2 3 4 5 6 7 8") == 0);
    CHECK(4, format(buf, "[%5d|%x|%lu]", -42, 0xBEEFu, 4000000000UL) == 23 &&
                 strcmp(buf, "[  -42|beef|4000000000]") == 0);
    e2e_finish();
    return 0;
}
