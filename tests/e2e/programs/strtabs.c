/* e2e: runs=always families=qel14,qel14e tables of strings in RAM and in
   program memory walked through pointers to pointers, handlers in a table
   of function pointers taking strings from either memory, const pointer
   parameters, and a structure of more than eight bytes returned by value */
#include <string.h>
#include "e2e.h"

struct span { const char *text; unsigned char len; long sum; int first, last; };

static const char *const names[] = { "alpha", "be", "gamma", "" };
static char w0[] = "one", w1[] = "three", w2[] = "xy";
static char *words[] = { w0, w1, w2, 0 };
static unsigned char hits[3];

static unsigned char plen(const char *s) { return (unsigned char)strlen(s); }
static unsigned char pfirst(const char *s) { hits[0]++; return (unsigned char)*s; }
static unsigned char plast(const char *s) { hits[1]++; return s[0] ? (unsigned char)s[strlen(s) - 1] : 0; }
static unsigned char (*const probe[])(const char *) = { plen, pfirst, plast };

static struct span measure(const char *s)
{
    struct span r;
    r.text = s;
    r.len = 0;
    r.sum = 0;
    r.first = -1;
    r.last = -1;
    for (; *s; s++, r.len++) {
        r.sum += (unsigned char)*s;
        if (r.first < 0)
            r.first = *s;
        r.last = *s;
    }
    return r;
}

static unsigned int total(const char *const *p)
{
    unsigned int n = 0;
    while (*p && **p) {
        n += strlen(*p);
        p++;
    }
    return n;
}

static unsigned int rtotal(char **p)
{
    unsigned int n = 0;
    for (; *p; ++p)
        n += strlen(*p);
    return n;
}

static void upcase_all(char **p)
{
    char *s;
    while ((s = *p++) != 0)
        for (; *s; s++)
            if (*s >= 'a' && *s <= 'z')
                *s -= 'a' - 'A';
}

static const char *const *find(const char *const *p, char c)
{
    for (; **p; p++)
        if (**p == c)
            return p;
    return 0;
}

int main(void)
{
    const char *const *pp;
    char **rp;
    struct span sp;
    unsigned char i, acc;

    CHECK(1, total(names) == 12 && rtotal(words) == 10);
    pp = find(names, 'g');
    CHECK(2, pp == &names[2] && (*pp)[1] == 'a' && pp[-1][1] == 'e');
    CHECK(3, find(names, 'q') == 0);
    rp = &words[1];
    CHECK(4, **rp == 't' && *rp[1] == 'x' && (*rp)[4] == 'e' && rp[-1] == w0);
    *++rp = w0;
    CHECK(5, words[2] == w0 && rtotal(words) == 11);
    words[2] = w2;
    upcase_all(words);
    CHECK(6, strcmp(w0, "ONE") == 0 && strcmp(w1, "THREE") == 0 && w2[1] == 'Y');

    /* handlers given strings from program memory and from RAM */
    acc = 0;
    for (i = 0; i < 3; i++)
        acc += probe[i](names[i]) + probe[i](words[i]);
    /* plen(alpha)+plen(ONE) = 8; 'b'+'T' = 98+84; 'a'+'Y' = 97+89 */
    CHECK(7, acc == (unsigned char)(8 + 98 + 84 + 97 + 89));
    CHECK(8, hits[0] == 2 && hits[1] == 2 && probe[2]("") == 0 && probe[0](w1 + 2) == 3);

    /* structures of more than eight bytes returned by value */
    sp = measure(names[0]);
    CHECK(9, sp.len == 5 && sp.sum == 'a' + 'l' + 'p' + 'h' + 'a' && sp.first == 'a' && sp.last == 'a');
    CHECK(10, sp.text == names[0]);
    sp = measure(w2);
    CHECK(11, sp.len == 2 && sp.first == 'X' && sp.last == 'Y' && sp.text == w2);
    CHECK(12, measure("").first == -1 && measure(names[1]).sum == 'b' + 'e' && measure(w1).len == 5);

    e2e_finish();
    return 0;
}
