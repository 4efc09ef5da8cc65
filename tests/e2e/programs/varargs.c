/* e2e: runs=always variadic functions of the program's
   own: va_start, va_arg over int, unsigned, long, pointer and promoted char
   arguments, counts and sentinels, a va_list handed to a helper */
#include <stdarg.h>
#include "e2e.h"

static int sum(unsigned char n, ...)
{
    va_list ap;
    int s = 0;
    va_start(ap, n);
    while (n--)
        s += va_arg(ap, int);
    va_end(ap);
    return s;
}

static long lsum(int first, ...)
{
    va_list ap;
    long s = first, v;
    va_start(ap, first);
    while ((v = va_arg(ap, long)) != 0)
        s += v;
    va_end(ap);
    return s;
}

static unsigned int total_len(const char *first, ...)
{
    va_list ap;
    const char *p;
    unsigned int n = 0;
    va_start(ap, first);
    for (p = first; p; p = va_arg(ap, const char *))
        while (*p++)
            n++;
    va_end(ap);
    return n;
}

static int pick(va_list ap, unsigned char which)
{
    int v = 0;
    while (which--)
        v = va_arg(ap, int);
    return v;
}

static int nth(unsigned char which, ...)
{
    va_list ap;
    int v;
    va_start(ap, which);
    v = pick(ap, which);
    va_end(ap);
    return v;
}

static unsigned int mixed(const char *fmt, ...)
{
    va_list ap;
    const char *p;
    unsigned int acc = 0;
    va_start(ap, fmt);
    for (; *fmt; fmt++) {
        switch (*fmt) {
        case 'c': acc += (unsigned char)va_arg(ap, int); break;
        case 'u': acc += va_arg(ap, unsigned int); break;
        case 'l': acc += (unsigned int)(va_arg(ap, long) >> 8); break;
        case 's':
            for (p = va_arg(ap, const char *); *p; p++)
                acc++;
            break;
        }
    }
    va_end(ap);
    return acc;
}

int main(void)
{
    char c = 'A';
    unsigned char b = 200;
    CHECK(1, sum(0) == 0 && sum(1, 5) == 5 && sum(3, 1, -2, 300) == 299);
    CHECK(2, sum(4, c, b, -1, 1000) == 65 + 200 - 1 + 1000);
    CHECK(3, lsum(1, 100000L, -5L, 0L) == 99996L && lsum(2, 70000L, 0L) == 70002L && lsum(3, 0L) == 3);
    CHECK(4, total_len("ab", "cde", "", "f", (const char *)0) == 6);
    CHECK(5, nth(1, 10, 20, 30) == 10 && nth(3, 10, 20, 30) == 30);
    CHECK(6, mixed("culs", 'x', 60000u, 0x12345L, "four") == 120 + 60000u + 0x123 + 4);
    e2e_finish();
    return 0;
}
