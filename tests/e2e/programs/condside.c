/* e2e: condside: ?: and comma in conditions with counted side effects,
   goto into and out of loops, loop conditions on long and pointer values
   that mix && and ||
   e2e: runs=always */
#include "e2e.h"

static unsigned char na, nb;
static unsigned char ta(unsigned char v) { na++; return v; }
static unsigned char tb(unsigned char v) { nb++; return v; }

static unsigned char pick(unsigned char a, unsigned char b)
{
    return ta(a) ? (tb(b) ? 1 : 2) : (tb(b) || ta(b) ? 3 : 4);
}

static unsigned char retry(unsigned char limit)
{
    unsigned char tries = 0, i = 0;
    goto start;
    while (i < limit) {
        i += 2;
start:
        tries++;
        if (tries > 10)
            break;
    }
    return (unsigned char)(tries * 16 + i);
}

static unsigned int walk(const long *p, const long *end)
{
    unsigned int n = 0;
    while (p != end && (*p > 0 || *p == -5) && !(*p == 0x7FFFFFFFL && n > 2))
        n += (unsigned int)(*p++ & 0xFF);
    return n;
}

static const long lv[] = { 3, -5, 0x100L, 0x7FFFFFFFL, 7, 0 };

int main(void)
{
    unsigned char r, i, j;
    long l;
    unsigned char k;

    na = nb = 0; r = pick(1, 1); CHECK(1, r == 1 && na == 1 && nb == 1);
    na = nb = 0; r = pick(1, 0); CHECK(2, r == 2 && na == 1 && nb == 1);
    na = nb = 0; r = pick(0, 9); CHECK(3, r == 3 && na == 1 && nb == 1);
    na = nb = 0; r = pick(0, 0); CHECK(4, r == 4 && na == 2 && nb == 1);

    CHECK(5, retry(5) == 0x46);
    CHECK(6, retry(0) == 0x10);
    CHECK(7, retry(100) == 0xB0 + 20);

    CHECK(8, walk(lv, lv + 6) == 3 + 0xFB);
    CHECK(9, walk(lv, lv + 2) == 3 + 0xFB);
    CHECK(10, walk(lv + 2, lv + 6) == 0 + 0xFF + 7);

    k = 0;
    for (l = 3; l >= -3; l--)
        k = (unsigned char)(k * 2 + (l < 0));
    CHECK(11, k == 7);

    k = 0;
    for (i = 0, j = 10; i < j && (k += 1, i != 4); i++, j--)
        ;
    CHECK(12, i == 4 && j == 6 && k == 5);
    k = 0;
    for (i = 0, j = 6; i < j && (k += 1, i != 4); i++, j--)
        ;
    CHECK(13, i == 3 && j == 3 && k == 3);

    e2e_finish();
    return 0;
}
