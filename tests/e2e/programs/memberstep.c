/* e2e: runs=always
   ++ and -- of members of 1 to 4 bytes reached through a pointer and by
   name, before and after, in conditions, in loop tests, in call arguments
   and in sums */
#include "e2e.h"
struct acc { unsigned char n; int level; short long mid; long total; };
struct acc a;
static long take(long v) { return v; }
int main(void)
{
    struct acc *p = &a;
    long l;
    int i;
    unsigned char k = 0;
    if (p->total++ == 0)
        k |= 1;
    if (++p->total == 2)
        k |= 2;
    if (p->mid-- == 0 && p->mid == -1)
        k |= 4;
    CHECK(1, k == 7 && a.total == 2 && a.mid == -1);
    p->level = 3;
    i = 0;
    while (p->level-- > 0)
        i++;
    CHECK(2, i == 3 && a.level == -1);
    l = --p->total;
    CHECK(3, l == 1 && a.total == 1);
    l = take(p->total++) + take(p->mid--);
    CHECK(4, l == 0 && a.total == 2 && a.mid == -2);
    l = a.total-- - 10;
    CHECK(5, l == -8 && a.total == 1);
    i = (int)++a.mid;
    CHECK(6, i == -1);
    p->n = 255;
    l = p->n++ + 1L;
    CHECK(7, l == 256 && a.n == 0);
    e2e_finish();
    return 0;
}
