/* e2e: runs=always
   && and || as values, chains of assignments through narrower objects,
   ?: whose branches have side effects or call void functions, ?: of
   pointers into program and data memory, nested ?:, an assignment in a
   loop condition and commas in a for */
#include "e2e.h"

volatile unsigned char one = 1, zero = 0;
unsigned char buf[4] = {'x', 'y', 0, 0};
const char rom[] = "rom";
int y, z;
unsigned char hits;

static void hit(unsigned char v) { hits += v; }

static unsigned char len(const char *s)
{
    unsigned char n = 0;
    while (*s++)
        n++;
    return n;
}

int main(void)
{
    long l;
    int i;
    signed char c;
    unsigned char u;
    const char *s;
    unsigned char *p;

    /* && and || as values of several sizes */
    l = one && zero;
    CHECK(1, l == 0);
    l = one || zero;
    i = zero || (one && one);
    u = !one || !zero;
    CHECK(2, l == 1 && i == 1 && u == 1);
    /* chains of assignments through narrower objects */
    l = i = c = 300;          /* 300 -> (signed char)44 -> 44 -> 44 */
    CHECK(3, c == 44 && i == 44 && l == 44);
    l = i = c = 200;          /* (signed char)-56 */
    CHECK(4, c == -56 && i == -56 && l == -56);
    l = u = i = -1;
    CHECK(5, i == -1 && u == 255 && l == 255);
    /* ?: with side effects in one branch only */
    y = 10;
    z = 20;
    i = one ? y++ : z--;
    CHECK(6, i == 10 && y == 11 && z == 20);
    i = zero ? y++ : z--;
    CHECK(7, i == 20 && y == 11 && z == 19);
    one ? hit(1) : hit(2);
    zero ? hit(4) : hit(8);
    CHECK(8, hits == 9);
    /* ?: of pointers into program memory and data memory */
    s = one ? rom : (const char *)buf;
    CHECK(9, len(s) == 3 && s[0] == 'r');
    s = zero ? rom : (const char *)buf;
    CHECK(10, len(s) == 2 && s[1] == 'y');
    p = zero ? (unsigned char *)0 : buf + 1;
    CHECK(11, p == &buf[1] && *p == 'y');
    /* nested ?: */
    for (u = 0, i = 0; u < 4; u++)
        i += u == 0 ? 1 : u == 1 ? 10 : u == 2 ? 100 : 1000;
    CHECK(12, i == 1111);
    /* assignment inside a loop condition */
    p = buf;
    u = 0;
    while ((c = *p++) != 0)
        u += c;
    CHECK(13, u == (unsigned char)('x' + 'y') && p == &buf[3]);
    /* comma in for */
    for (i = 0, l = 1; i < 5; i++, l <<= 3)
        ;
    CHECK(14, i == 5 && l == 32768L);
    e2e_finish();
    return 0;
}
