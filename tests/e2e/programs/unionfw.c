/* e2e: runs=always families=qel14,qel14e unions as firmware uses them: a
   long seen as bytes and words, union members inside structures and
   arrays, unions passed and returned by value and reached through
   pointers, a tagged union walked in a loop (more data than Qel12 holds) */
#include "e2e.h"

typedef union {
    unsigned long l;
    long sl;
    unsigned int w[2];
    unsigned char b[4];
    struct {
        unsigned int lo;
        unsigned int hi;
    } h;
} quad;

typedef union {
    unsigned int w;
    unsigned char b[2];
} pair;

typedef struct {
    unsigned char id;
    pair addr;
    quad value;
    unsigned char flags;
} reg_entry;

enum kind { K_BYTE, K_WORD, K_LONG };

typedef struct {
    enum kind k;
    union {
        unsigned char b;
        unsigned int w;
        unsigned long l;
    } u;
} tagged;

static reg_entry regs[3];
static quad qtab[4];
static tagged items[4] = {
    {K_BYTE, {0x12}},
    {K_WORD, {0x34}},
    {K_LONG, {0x56}},
    {K_BYTE, {0xFE}},
};

static quad make_quad(unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    quad q;
    q.b[0] = a;
    q.b[1] = b;
    q.b[2] = c;
    q.b[3] = d;
    return q;
}

static unsigned long swap_words(quad q)
{
    unsigned int t = q.w[0];
    q.w[0] = q.w[1];
    q.w[1] = t;
    return q.l;
}

static pair swap_bytes(pair p)
{
    pair r;
    r.b[0] = p.b[1];
    r.b[1] = p.b[0];
    return r;
}

static void bump_high(quad *q, unsigned char n)
{
    q->b[3] += n;
    q->h.lo ^= 0xFFFF;
}

static unsigned char byte_sum(const quad *q)
{
    unsigned char s = 0, i;
    for (i = 0; i < 4; i++)
        s += q->b[i];
    return s;
}

static unsigned long item_total(const tagged *t, unsigned char n)
{
    unsigned long sum = 0;
    while (n--) {
        switch (t->k) {
        case K_BYTE: sum += t->u.b; break;
        case K_WORD: sum += t->u.w; break;
        case K_LONG: sum += t->u.l; break;
        }
        t++;
    }
    return sum;
}

int main(void)
{
    quad q;
    pair p;
    reg_entry *r;
    unsigned char i;
    volatile unsigned char k = 2;

    q = make_quad(0x78, 0x56, 0x34, 0x12);
    CHECK(1, q.l == 0x12345678UL && q.h.hi == 0x1234 && q.h.lo == 0x5678);
    CHECK(2, swap_words(q) == 0x56781234UL && q.l == 0x12345678UL);
    q.sl = -2;
    CHECK(3, q.b[0] == 0xFE && q.b[3] == 0xFF && q.w[1] == 0xFFFF);
    bump_high(&q, 2);
    CHECK(4, q.l == 0x01FF0001UL && q.sl > 0);
    CHECK(5, byte_sum(&q) == 0x01);

    p.w = 0xA55A;
    p = swap_bytes(p);
    CHECK(6, p.w == 0x5AA5);
    p.b[k - 2] = 0x11;
    CHECK(7, p.w == 0x5A11);

    for (i = 0; i < 3; i++) {
        regs[i].id = i;
        regs[i].addr.w = 0x100u * i + 0x20;
        regs[i].value.l = 0x01010101UL * (i + 1);
        regs[i].flags = 0x80 | i;
    }
    CHECK(8, regs[2].addr.b[1] == 2 && regs[2].addr.b[0] == 0x20);
    CHECK(9, regs[1].value.b[3] == 2 && regs[2].value.h.hi == 0x0303);
    r = &regs[0];
    r++;
    r->value.b[k] = 0xEE;
    r->addr.b[0]++;
    CHECK(10, regs[1].value.l == 0x02EE0202UL && regs[1].addr.w == 0x0121);
    CHECK(11, regs[1].flags == 0x81 && regs[2].flags == 0x82 && regs[0].id == 0);

    for (i = 0; i < 4; i++)
        qtab[i].w[i & 1] = 0x1111u * (i + 1);
    CHECK(12, qtab[0].l == 0x1111UL && qtab[1].l == 0x22220000UL);
    CHECK(13, qtab[k + 1].h.hi == 0x4444 && qtab[k].b[0] == 0x33);
    qtab[k] = qtab[k + 1];
    CHECK(14, qtab[2].l == 0x44440000UL);

    items[2].u.l = 0x10000UL;
    items[1].u.w = 0x0300;
    CHECK(15, item_total(items, 4) == 0x12UL + 0x300 + 0x10000UL + 0xFE);
    CHECK(16, items[3].u.b == 0xFE && items[0].k == K_BYTE);
    CHECK(17, sizeof(quad) == 4 && sizeof(pair) == 2 && sizeof(reg_entry) == 8);
    e2e_finish();
    return 0;
}
