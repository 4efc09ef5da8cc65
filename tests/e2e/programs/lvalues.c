/* e2e: runs=always families=qel14,qel14e (the arrays outgrow a Qel12 bank)
   objects reached through steps and calls: elements indexed by i++,
   *--p and *p++ changed in place, an index worked out by a call, members
   counted down in conditions, a pointer stepped through a pointer to it */
#include "e2e.h"

struct q {
    unsigned char count;
    int level;
    long total;
    unsigned char *wp;
};

int wa[4];
long la[3];
unsigned char ba[6];
unsigned char idx[3] = {2, 0, 1};
struct q qs[2];
volatile unsigned char calls;

static unsigned char pick(unsigned char v)
{
    calls++;
    return v;
}

int main(void)
{
    unsigned char i, j;
    unsigned char *bp;
    unsigned char **bpp;
    long *lp;
    int *ip;
    struct q *qp;
    long n;

    i = 0;
    wa[i++] = -1;
    wa[i++] = -2;
    wa[i++] += 5;
    CHECK(1, i == 3 && wa[0] == -1 && wa[1] == -2 && wa[2] == 5);
    la[i - 3] = 0x10000L;
    j = 0;
    la[j++] += 0x20000L;
    la[j++] -= 7;
    la[j++] |= 0x80000000UL;
    CHECK(2, j == 3 && la[0] == 0x30000L && la[1] == -7 && la[2] == (long)0x80000000UL);
    lp = &la[3];
    *--lp = 11;
    *--lp *= 3;
    CHECK(3, lp == &la[1] && la[2] == 11 && la[1] == -21);
    ip = wa;
    *ip++ += 100;
    *ip++ -= 100;
    CHECK(4, ip == &wa[2] && wa[0] == 99 && wa[1] == -102);
    for (i = 0; i < 3; i++)
        ba[idx[i]]--;
    CHECK(5, ba[0] == 255 && ba[1] == 255 && ba[2] == 255 && ba[3] == 0);
    i = 0;
    ba[idx[i++] + 3] = 7;
    CHECK(6, i == 1 && ba[5] == 7);
    calls = 0;
    wa[pick(3)] = 4;
    wa[pick(3)] <<= pick(2);
    la[pick(1)] += pick(1);
    CHECK(7, calls == 5 && wa[3] == 16 && la[1] == -20);

    /* members through pointers in conditions */
    qp = &qs[1];
    qp->count = 2;
    qp->wp = ba;
    n = 0;
    while (qp->count--)
        n++;
    CHECK(8, n == 2 && qp->count == 255);
    qp->count = 3;
    if (--qp->count == 2 && ++qp->level == 1 && (qp->total += 5) == 5)
        n = 10;
    CHECK(9, n == 10 && qp->count == 2 && qp->level == 1 && qp->total == 5);
    *qp->wp++ = 0x55;
    *qp->wp++ |= 0x0F;
    CHECK(10, qp->wp == &ba[2] && ba[0] == 0x55 && ba[1] == 0xFF);
    bp = ba;
    bpp = &bp;
    *(*bpp)++ = 1;
    *(*bpp)++ = 2;
    (*bpp)++;
    **bpp = 3;
    CHECK(11, bp == &ba[3] && ba[0] == 1 && ba[1] == 2 && ba[3] == 3);
    n = 4;
    i = 0;
    while (n--)
        i += 2;
    CHECK(12, i == 8 && n == -1);
    qs[0].total = 100;
    qp = qs;
    qp++->total -= 1;
    qp--->level = 5;
    CHECK(13, qp == qs && qs[0].total == 99 && qs[1].level == 5);
    e2e_finish();
    return 0;
}
