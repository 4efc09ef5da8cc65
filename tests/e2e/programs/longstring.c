/* e2e: runs=always families=qel14,qel14e
   A string literal of 256 bytes or more read through a pointer: elements
   beyond the first 255 bytes, and the difference of two pointers into it.
   (One string of this length does not fit the Qel12 string table.) */
#include "e2e.h"

#define S16 "0123456789abcdef"
#define S256 S16 S16 S16 S16 S16 S16 S16 S16 S16 S16 S16 S16 S16 S16 S16 S16

static const char *const text = S256 S16;

static char at(const char *s, int i) { return s[i]; }
static int span(const char *a, const char *b) { return (int)(b - a); }

void main(void)
{
    const char *p = text;
    const char *q;
    CHECK(1, at(p, 254) == 'e');
    CHECK(2, at(p, 270) == 'e');
    CHECK(3, at(p, 271) == 'f');
    CHECK(4, at(p, 272) == 0);
    q = p + 270;
    CHECK(5, span(p, q) == 270);
    CHECK(6, *q == 'e');
    CHECK(7, at(q, -200) == '6');
    e2e_finish();
}
