/* e2e: runs=always families=qel14,qel14e variadic functions of the
   program's own taking 24-bit, float, structure (of three and of nine
   bytes, read by va_arg of a structure type) and pointer-to-pointer
   arguments, a va_list handed on to a helper that reads some of them */
#include <stdarg.h>
#include "e2e.h"

struct pt { signed char x; int y; };
struct big { long a, b; char c; };

static long walk(unsigned char n, va_list *app)
{
    long s = 0;
    while (n--)
        s += va_arg(*app, short long);
    return s;
}

static long mix(const char *k, ...)
{
    va_list ap;
    long s = 0;
    struct pt p;
    char **pp;
    va_start(ap, k);
    for (; *k; k++) {
        switch (*k) {
        case 'S': s += va_arg(ap, short long); break;
        case 'f': s += (long)(va_arg(ap, double) * 10.0); break;
        case 'p': p = va_arg(ap, struct pt); s += p.x * 1000L + p.y; break;
        case 'B': s += va_arg(ap, struct big).b; s -= va_arg(ap, struct big).c; break;
        case 'q': pp = va_arg(ap, char **); s += **pp + pp[1][1]; break;
        case 'w': s += walk((unsigned char)va_arg(ap, int), &ap); break;
        }
    }
    va_end(ap);
    return s;
}

static char s0[] = "ab", s1[] = "cd";
static char *sv[] = { s0, s1 };

int main(void)
{
    struct pt a;
    short long big = -8388608;
    float f = 2.5f;
    a.x = -3;
    a.y = 1234;
    CHECK(1, mix("S", big) == -8388608L);
    CHECK(2, mix("SfS", (short long)70000, f, (short long)-1) == 70024L);
    CHECK(3, mix("pS", a, (short long)5) == -1761L);
    CHECK(4, mix("q", sv) == 'a' + 'd');
    CHECK(5, mix("w", 3, (short long)100000, (short long)-5, big) == 100000L - 5 - 8388608L);
    {
        struct big g1, g2;
        g1.a = 1; g1.b = -100000L; g1.c = 'x';
        g2.a = 2; g2.b = 7; g2.c = 9;
        CHECK(7, mix("SBS", (short long)1, g1, g2, (short long)-2) == 1 - 100000L - 9 - 2);
    }
    CHECK(6, mix("wpf", 2, (short long)1, (short long)2, a, -0.5) == 3 - 1766 - 5);
    e2e_finish();
    return 0;
}
