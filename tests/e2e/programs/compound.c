/* e2e: runs=always families=qel14,qel14e (the tables of longs outgrow a Qel12 bank)
   compound assignments of every size through structure pointers, pointer
   parameters and array elements indexed by variables; ++ and -- on
   pointers and members inside expressions */
#include "e2e.h"

struct rec {
    unsigned char c;
    signed char sc;
    int i;
    short long s;
    long l;
};

struct rec recs[3];
unsigned char bytes[4];
int words[4];
long longs[3];
volatile unsigned char k1 = 1, k2 = 2, k3 = 3;

static void bump(struct rec *r, unsigned char n)
{
    r->c += n;
    r->sc -= n;
    r->i *= n;
    r->s <<= n;
    r->l |= (long)n << 20;
}

static void ops(unsigned char *pc, int *pi, short long *ps, long *pl)
{
    *pc ^= 0x5A;
    *pc >>= 1;
    *pi -= 1000;
    *pi /= -3;
    *pi %= 100;
    *ps += 0x123456;
    *ps &= 0x70F0F0;
    *pl -= 1;
    *pl *= -3;
    *pl >>= 2;
}

int main(void)
{
    unsigned char i;
    struct rec *p;
    int *wp;
    unsigned char v;

    for (i = 0; i < 3; i++) {
        recs[i].c = 250 + i;
        recs[i].sc = -126 + i;
        recs[i].i = 1000 * (i + 1);
        recs[i].s = 0x10001 * (i + 1);
        recs[i].l = i;
    }
    bump(&recs[k1], k3);
    CHECK(1, recs[1].c == 254 && recs[1].sc == -128);
    CHECK(2, recs[1].i == 6000 && recs[1].s == 0x100010L && recs[1].l == 0x300001L);
    bump(&recs[k2], k3 + k3);
    CHECK(3, recs[2].c == 2 && recs[2].sc == 126);   /* both wrap */
    CHECK(4, recs[2].i == 18000 && recs[2].s == -0x3FFF40L && recs[2].l == 0x600002L);

    recs[0].i = 10;
    recs[0].s = 0;
    recs[0].l = 5;
    recs[0].c = 0xA5;
    ops(&recs[0].c, &recs[0].i, &recs[0].s, &recs[0].l);
    CHECK(5, recs[0].c == 0x7F);
    CHECK(6, recs[0].i == 30);               /* (10-1000)/-3 = 330, %100 = 30 */
    CHECK(7, recs[0].s == 0x103050L);
    CHECK(8, recs[0].l == -3L);              /* 4 * -3 = -12, >> 2 = -3 */

    /* array elements indexed by variables */
    for (i = 0; i < 4; i++) {
        bytes[i] = i;
        words[i] = -i;
    }
    bytes[k1] += 200;
    bytes[k2 + 1] -= 4;
    words[k3] *= words[k3];
    words[k1] <<= 15;
    words[k2] >>= 1;
    CHECK(9, bytes[1] == 201 && bytes[3] == 255);
    CHECK(10, words[3] == 9 && words[1] == (int)0x8000 && words[2] == -1);
    longs[k2] = 0x12345678;
    longs[k2] += longs[k2];
    longs[k1] = -1;
    longs[k1] /= 2;                          /* truncates to 0 */
    longs[0] = -7;
    longs[0] %= 4;
    CHECK(11, longs[2] == 0x2468ACF0L && longs[1] == 0 && longs[0] == -3);

    /* ++ and -- in expressions, on pointers and members */
    p = recs;
    p->c = 10;
    v = p->c++ + ++p->c;                     /* 10 + 12 */
    CHECK(12, v == 22 && recs[0].c == 12);
    (p++)->i = 77;
    CHECK(13, p == &recs[1] && recs[0].i == 77);
    (++p)->l = 66;
    CHECK(14, p == &recs[2] && recs[2].l == 66);
    p->l--;
    --p->s;
    CHECK(15, recs[2].l == 65 && recs[2].s == -0x3FFF41L);
    (--p)->sc = -1;
    CHECK(16, recs[1].sc == -1);
    wp = &words[3];
    *wp-- = 5;
    *--wp = 6;
    CHECK(17, words[3] == 5 && words[1] == 6 && wp == &words[1]);
    v = *wp++;
    v += *wp++;                              /* 6 + words[2] (-1) */
    CHECK(18, v == 5 && wp == &words[3]);
    CHECK(19, wp - words == 3);
    e2e_finish();
    return 0;
}
