/* e2e: runs=always members of every kind (word, byte, signed byte,
   bit-fields of 1, 3 and 4 bits, short long) stored, changed in place and
   compared through a pointer to a structure, the values coming from
   parameters; on Qel12 the structures lie in another bank than the
   parameters (the filler keeps them out of bank 0), so a value read by its bank
   while FSR holds the pointer would move the pointer */
#include "e2e.h"

struct rec {
    unsigned int w;
    unsigned char b;
    signed char s;
    unsigned char f1 : 1;
    unsigned char f3 : 3;
    unsigned char f4 : 4;
    short long m;
};
static struct rec recs[2];
static unsigned char fill[12];

static void put(struct rec *p, unsigned int w, unsigned char b, signed char s, unsigned char f, short long m)
{
    p->w = w;
    p->b = b;
    p->s = s;
    p->f1 = f;
    p->f3 = f;
    p->f4 = b;
    p->m = m;
}

static void add(struct rec *p, unsigned int w, unsigned char b, signed char s, short long m)
{
    p->w += w;
    p->b -= b;
    p->s ^= s;
    p->f3 += b;
    p->f4 |= s;
    p->m += m;
    p->w <<= b;
}

static unsigned char cmp(struct rec *p, unsigned int w, unsigned char b, signed char s)
{
    unsigned char r = 0;
    if (p->w < w) r |= 1;
    if (p->b >= b) r |= 2;
    if (p->s > s) r |= 4;
    if (w == p->w) r |= 8;
    if (p->f3 == b) r |= 16;
    if (s < p->s) r |= 32;
    return r;
}

int main(void)
{
    struct rec *p = &recs[1];
    fill[0] = 1;
    put(p, 0x1234, 0x5A, -3, 7, -70000L);
    CHECK(1, p->w == 0x1234 && p->b == 0x5A && p->s == -3 && p->f1 == 1 && p->f3 == 7 && p->f4 == 10 && p->m == -70000L);
    add(p, 0x1111, 2, 0x0F, 1000);
    CHECK(2, p->w == 0x8D14 && p->b == 0x58 && p->s == (signed char)(-3 ^ 0x0F) && p->f3 == 1 && p->f4 == 15 && p->m == -69000L);
    CHECK(3, cmp(p, 0x9000, 0x58, -20) == (1 | 2 | 4 | 32));
    CHECK(4, cmp(p, 0x8D14, 0x60, 100) == (8));
    CHECK(5, recs[0].w == 0 && recs[0].s == 0);
    e2e_finish();
    return 0;
}
