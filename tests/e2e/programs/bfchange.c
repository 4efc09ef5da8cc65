/* e2e: runs=always bit-fields changed in place where the statement reads the
   new or old value (++f compared, f++ widened to int, f += v tested, the
   value cut to the field's width), directly and through pointers into an
   array of structures that lies outside bank 0 on Qel12 (a field stored from
   a variable there must not lose the pointer's bank bits in FSR) */
#include "e2e.h"

struct slot {
    unsigned char count : 3;
    unsigned char on : 1;
    unsigned char mode : 2;
    unsigned char flag : 1;
    unsigned char top : 1;
};

static struct slot slots[16];
static struct slot one;
static unsigned char hits;
static int wide;

static void bump(struct slot *s, unsigned char limit)
{
    if (++s->count >= limit)
        hits++;
}

static int post(struct slot *s)
{
    int v;
    v = s->mode++;
    return v + s->mode * 10;
}

static unsigned char step(struct slot *s, unsigned char by)
{
    if ((s->count += by) > 4)
        return 1;
    return 0;
}

static void store(struct slot *s, unsigned char v, unsigned char m)
{
    s->count = v;
    s->mode = m;
    s->top = v >> 2;
}

int main(void)
{
    unsigned char i, n;
    struct slot *p;

    /* a 3-bit count wraps from 7 to 0: the compared value is the field's */
    p = &slots[9];
    for (i = 0; i < 10; i++)
        bump(p, 6);
    CHECK(1, p->count == 2 && hits == 2);     /* 6 and 7 reached once each */
    CHECK(2, slots[8].count == 0 && slots[10].count == 0);

    /* the old value, widened; the new value read back */
    p->mode = 3;
    CHECK(3, post(p) == 3 && p->mode == 0);
    CHECK(4, post(p) == 10 && p->mode == 1);

    /* a compound change tested; 5 + 6 = 11 is 3 in three bits */
    p->count = 5;
    CHECK(5, step(p, 1) == 1 && p->count == 6);
    CHECK(6, step(p, 5) == 0 && p->count == 3);

    /* stored from variables through a pointer, every field of the byte */
    for (i = 0; i < 16; i++)
        store(&slots[i], i & 7, i & 3);
    n = 0;
    for (i = 0; i < 16; i++)
        if (slots[i].count == (i & 7) && slots[i].mode == (i & 3) && slots[i].top == ((i >> 2) & 1) &&
            !slots[i].on && !slots[i].flag)
            n++;
    CHECK(7, n == 16 && hits == 2);

    /* a direct object: the value read as an int and in a condition */
    one.count = 7;
    wide = ++one.count;
    CHECK(8, wide == 0 && one.count == 0);
    wide = one.count-- - 1;
    CHECK(9, wide == -1 && one.count == 7);
    one.on = 1;
    if (one.on++)
        hits += 0x10;
    CHECK(10, hits == 0x12 && one.on == 0);
    one.flag = 0;
    wide = (one.flag += 3) * 100;
    CHECK(11, wide == 100 && one.flag == 1 && one.count == 7 && one.top == 0);

    e2e_finish();
    return 0;
}
