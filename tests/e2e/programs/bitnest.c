/* e2e: runs=always families=qel14,qel14e
   Bit-fields in nested aggregates: fields that start a new byte, fields
   laid over a word in a union, fields read and changed through pointers,
   whole structures copied from a table, returned and cleared. (The table
   outgrows the Qel12 data memory.) */
#include <string.h>
#include "e2e.h"

struct reg {
    unsigned mode : 3;
    unsigned level : 7;
    unsigned trim : 5;
    unsigned en : 1;
};

struct cfg {
    struct reg r;
    union {
        unsigned int raw;
        struct { unsigned lo : 8; unsigned mid : 4; unsigned top : 4; } f;
    } u;
    signed char offs[3];
};

static struct cfg table[4] = {
    {{1, 100, 29, 1}, {0x1234}, {-1, 2, -3}},
    {{7, 127, 15, 0}, {0xFFFF}, {127, -128, 0}},
    {{0, 0, 16, 1}, {0}, {0}},
};

static struct cfg get(unsigned char i) { return table[i]; }

static unsigned char trim_of(const struct cfg *c) { return c->r.trim; }

static void bump(struct reg *r, unsigned char d)
{
    r->trim += d;
    r->level++;
}

int main(void)
{
    struct cfg c, d = {{2, 64, 7, 0}, {0xA5C3}, {5, 6, 7}};
    struct reg *rp;
    unsigned char i;
    int sum = 0;

    CHECK(1, table[0].r.mode == 1 && table[0].r.level == 100 && table[0].r.trim == 29 && table[0].r.en == 1);
    CHECK(2, table[1].r.mode == 7 && table[1].r.level == 127 && table[1].r.trim == 15 && table[1].r.en == 0);
    CHECK(3, table[2].r.trim == 16 && trim_of(&table[2]) == 16);
    CHECK(4, table[0].u.f.lo == 0x34 && table[0].u.f.mid == 2 && table[0].u.f.top == 1);
    c = get(1);
    CHECK(5, c.u.raw == 0xFFFF && c.offs[1] == -128 && c.r.level == 127);
    c.r.level = 5;
    CHECK(6, c.r.mode == 7 && c.r.trim == 15 && c.r.level == 5);
    c.r.trim = 31;
    CHECK(7, c.r.level == 5 && c.r.en == 0 && c.r.trim == 31);
    bump(&c.r, 3);
    CHECK(8, c.r.trim == 2 && c.r.level == 6 && c.r.mode == 7);
    c.u.f.mid = 0x5;
    c.u.f.lo = 0xA6;
    CHECK(9, c.u.raw == 0xF5A6 && c.u.f.top == 15);
    d.u.f.top++;
    CHECK(10, d.u.raw == 0xB5C3 && d.r.trim == 7 && d.offs[2] == 7);
    d.u.f.mid -= 6;
    d.u.f.lo += 0x3C;
    CHECK(11, d.u.raw == 0xBFFF);
    d.u.raw = 0xA5C3;
    d.u.f.top = 0xB;
    table[3] = d;
    for (i = 0; i < 4; i++) {
        rp = &table[i].r;
        sum += rp->trim;
        sum += table[i].offs[i & 1];
    }
    CHECK(12, sum == (29 - 1) + (15 - 128) + (16 + 0) + (7 + 6));
    memset(&table[2], 0, sizeof table[2]);
    CHECK(13, table[2].r.trim == 0 && table[2].u.raw == 0 && table[3].r.level == 64);
    rp = &d.r;
    rp->en = !rp->en;
    rp->mode = rp->mode * 3;
    CHECK(14, d.r.en == 1 && d.r.mode == 6 && d.r.level == 64 && d.r.trim == 7);
    for (i = 0; i < 4; i++)
        table[i].r.level = table[i].r.level + i * 20;
    CHECK(15, table[0].r.level == 100 && table[1].r.level == 127 + 20 - 128 && table[3].r.level == 124);
    CHECK(16, table[1].r.mode == 7 && table[1].r.trim == 15 && table[3].r.en == 0);
    e2e_finish();
    return 0;
}
