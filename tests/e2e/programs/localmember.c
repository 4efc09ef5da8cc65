/* e2e: runs=always
   Array members after the first member of a structure in main's frame,
   reached through a pointer parameter and indexed by a variable: read,
   written, changed in place, their address taken, passed on. */
#include "e2e.h"

typedef struct { unsigned char len; unsigned char data[6]; } pkt_t;
typedef struct { unsigned int id; pkt_t inner; int words[3]; } outer_t;

volatile unsigned char vi = 2, vj = 1;

static unsigned char sum(const pkt_t *p)
{
    unsigned char s = 0, i;
    for (i = 0; i < p->len && i < sizeof p->data; i++)
        s += p->data[i];
    return s;
}

static void fill(pkt_t *p, unsigned char n)
{
    unsigned char i;
    p->len = n;
    for (i = 0; i < n; i++)
        p->data[i] = (unsigned char)(10 * i + 1);
}

static unsigned char *at(pkt_t *p, unsigned char i) { return &p->data[i]; }

static void bump(outer_t *o)
{
    unsigned char i = vi;
    o->inner.data[i] += 5;
    o->inner.data[vj]++;
    o->words[vj] -= 300;
    o->words[i] = o->words[vj] * 2;
}

static unsigned char deeper(outer_t *o) { return sum(&o->inner); }

int main(void)
{
    pkt_t p;
    outer_t o;
    unsigned char *q;
    unsigned char i = vi;

    fill(&p, 4);
    CHECK(1, sum(&p) == 1 + 11 + 21 + 31);
    CHECK(2, p.data[i] == 21);
    q = at(&p, i);
    *q = 99;
    CHECK(3, p.data[2] == 99 && q[1] == 31 && *(q - 1) == 11);
    p.len = 7;
    CHECK(4, sum(&p) == (unsigned char)(1 + 11 + 99 + 31 + p.data[4] + p.data[5]));

    o.id = 0x1234;
    fill(&o.inner, 3);
    o.words[0] = 7;
    o.words[1] = 1000;
    o.words[2] = 0;
    bump(&o);
    CHECK(5, o.inner.data[2] == 26 && o.inner.data[1] == 12);
    CHECK(6, o.words[1] == 700 && o.words[2] == 1400 && o.words[0] == 7);
    CHECK(7, deeper(&o) == 1 + 12 + 26);
    CHECK(8, o.id == 0x1234 && o.inner.len == 3);
    e2e_finish();
}
