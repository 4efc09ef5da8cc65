/* e2e: runs=always families=qel14,qel14e volatile objects changed in place, as main and an
   interrupt function share them: bit-fields wider than a bit (of a
   volatile global, an array element by a volatile index, through a
   pointer) and 2- to 4-byte objects through pointers and indexes, by
   operators that no rule applies in place (++, +=, <<=, *=), each read
   once and stored once; the fields around them keep their bits; a
   field's new or old value read where it is changed, cut to the field's
   width (volupdate12.c: a part of these on a chip with little RAM) */
#include "e2e.h"

struct flags {
    unsigned mode : 3;
    unsigned count : 4;
    unsigned on : 1;
};
struct chan {
    unsigned char id;
    struct flags f;
};
struct rec {
    unsigned char b;
    unsigned int w;
    short long s;
    long l;
};

volatile struct flags g, arr[3];
volatile struct chan vs[2];
volatile struct rec r;
volatile unsigned int wa[3] = {0x0101, 0x0202, 0x0303};
volatile long la[2] = {-5, 0x01020304L};
volatile unsigned char vi = 1;
unsigned char j = 2;

int main(void)
{
    volatile struct flags *p = &arr[0];
    volatile struct chan *c = &vs[1];
    volatile struct rec *rp = &r;
    volatile unsigned char *raw = (volatile unsigned char *)&g;
    unsigned char n;

    g.mode = 5;
    g.on = 1;
    g.count++;
    g.count += 14;
    CHECK(1, g.count == 15 && g.mode == 5 && g.on == 1);
    g.count++;
    CHECK(2, g.count == 0 && *raw == 0x85);
    arr[vi].count = 3;
    arr[vi].count <<= 2;
    arr[vi++].mode += 6;
    CHECK(3, arr[1].count == 12 && arr[1].mode == 6 && vi == 2);
    arr[j].count -= 3;
    CHECK(4, arr[2].count == 13 && arr[2].mode == 0);
    p->count++;
    p->mode--;
    p->count *= 3;
    CHECK(5, arr[0].count == 3 && arr[0].mode == 7 && arr[0].on == 0);
    c->id = 0x55;
    c->f.count += 9;
    c->f.mode ^= 2;
    c->f.on = 1;
    vs[vi - 2].f.count += 4;
    CHECK(6, vs[1].f.count == 9 && vs[1].f.mode == 2 && vs[1].f.on == 1 && vs[1].id == 0x55);
    CHECK(7, vs[0].f.count == 4 && vs[0].f.mode == 0);
    n = 0;
    if (++c->f.count == 10 && ++g.count == 1)
        n = 1;
    CHECK(13, n == 1 && vs[1].f.count == 10 && g.count == 1 && g.mode == 5 && g.on == 1);
    g.count = 15;
    n = ++g.count;
    CHECK(14, n == 0 && g.count == 0 && *raw == 0x85);
    n = arr[vi - 1].mode--;
    CHECK(15, n == 6 && arr[1].mode == 5 && arr[1].count == 12);
    n = (p->mode += 4);
    CHECK(16, n == 3 && arr[0].mode == 3 && arr[0].count == 3);

    rp->w = 0x1234;
    rp->w <<= 3;
    CHECK(8, r.w == 0x91A0);
    rp->s = -70000L;
    rp->s <<= 1;
    rp->s += j;
    CHECK(9, r.s == -139998L);
    rp->l = 100000L;
    rp->l >>= 3;
    CHECK(10, r.l == 12500L);
    wa[j] <<= 2;
    wa[vi - 1] >>= 4;
    CHECK(11, wa[2] == 0x0C0C && wa[1] == 0x0020 && wa[0] == 0x0101);
    la[vi - 2] <<= 3;
    la[j - 1] |= 0x100000L;
    la[1] >>= 1;
    CHECK(12, la[0] == -40L && la[1] == 0x00890182L);
    e2e_finish();
    return 0;
}
