/* e2e: tok: a scanner written the way firmware parses commands: an
   assignment inside the loop condition, a continue inside a switch inside
   a do/while (to the condition, which reads the next character), a break
   out of the switch and another out of the loop, and a for loop stepping a
   pointer with two exit tests
   e2e: runs=always */
#include "e2e.h"

static unsigned char reads;
static const char *src;

#define next() (reads++, *src++)

static unsigned char parse(const char *s, unsigned char *words)
{
    char c;
    unsigned char val = 0, n = 0, inword = 0;
    src = s;
    reads = 0;
    do {
        c = next();
        switch (c) {
        case ' ':
        case '\t':
            if (inword) { n++; inword = 0; }
            continue;
        case ';':
            goto end;
        case '\0':
            break;
        default:
            if (c >= '0' && c <= '9') {
                val = (unsigned char)(val * 10 + (c - '0'));
                inword = 1;
                continue;
            }
            inword = 1;
            val ^= (unsigned char)c;
            continue;
        }
        break;
    } while (reads < 40);
end:
    if (inword) n++;
    *words = n;
    return val;
}

static unsigned char span(const char *p)
{
    const char *q;
    char c;
    for (q = p; (c = *q) != 0 && c != ','; q++)
        if (c == '!')
            break;
    return (unsigned char)(q - p);
}

int main(void)
{
    unsigned char w, v;

    v = parse("12 34\tx;99", &w);
    CHECK(1, v == (unsigned char)(((12 * 100 + 34) & 0xFF) ^ 'x') && w == 3 && reads == 8);
    v = parse("  ", &w);
    CHECK(2, v == 0 && w == 0 && reads == 3);
    v = parse("7", &w);
    CHECK(3, v == 7 && w == 1 && reads == 2);
    CHECK(4, span("abc,d") == 3 && span("ab!c") == 2 && span("") == 0 && span("xyz") == 3);

    e2e_finish();
    return 0;
}
