/* e2e: runs=always families=qel14,qel14e arrays of structures holding
   nested arrays of structures, walked by pointer (p++, p->ch[i].gain),
   a const table of structures with names in program memory looked up in
   a loop, unions of a word and bytes inside the nested records */
#include "e2e.h"

typedef union {
    unsigned int w;
    unsigned char b[2];
} word_bytes;

typedef struct {
    unsigned char gain;
    signed char offset;
    word_bytes raw;
} channel;

typedef struct {
    unsigned char id;
    channel ch[3];
    struct {
        unsigned char count;
        unsigned int total;
    } stats;
} board;

static board boards[2];

typedef struct {
    const char *name;
    unsigned char id;
    unsigned int limit;
} limit_row;

static const limit_row limits[] = {
    {"temp", 3, 850},
    {"volt", 7, 3300},
    {"curr", 9, 1200},
};

static unsigned int limit_of(unsigned char id, const char **name)
{
    const limit_row *r;
    for (r = limits; r < limits + sizeof limits / sizeof limits[0]; r++)
        if (r->id == id) {
            *name = r->name;
            return r->limit;
        }
    *name = "";
    return 0;
}

static int scaled(const channel *c)
{
    return (int)c->raw.w * c->gain + c->offset;
}

static void sample(board *b, unsigned int base)
{
    unsigned char i;
    channel *c = b->ch;
    for (i = 0; i < 3; i++, c++) {
        c->raw.w = base + i;
        b->stats.total += (unsigned int)scaled(c);
        b->stats.count++;
    }
}

int main(void)
{
    board *p;
    unsigned char i, j;
    const char *name;
    volatile unsigned char k = 1;

    for (p = boards, i = 0; p != boards + 2; p++, i++) {
        p->id = (unsigned char)(i + 1);
        for (j = 0; j < 3; j++) {
            p->ch[j].gain = (unsigned char)(j + 1);
            p->ch[j].offset = (signed char)(-(int)j);
        }
    }
    sample(&boards[0], 10);
    sample(&boards[k], 100);
    CHECK(1, boards[0].stats.total == 10 + (11 * 2 - 1) + (12 * 3 - 2));
    CHECK(2, boards[1].stats.count == 3 && boards[1].stats.total == 100 + 202 - 1 + 306 - 2);
    p = &boards[k];
    CHECK(3, p->ch[k + 1].raw.b[0] == 102 && p->ch[2].raw.b[1] == 0 && p->id == 2);
    p->ch[k].raw.b[1] = 1;
    CHECK(4, boards[1].ch[1].raw.w == 0x165 && scaled(&p->ch[k]) == 0x165 * 2 - 1);
    p--;
    CHECK(5, p->ch[2].offset == -2 && p[1].ch[0].gain == 1);

    CHECK(6, limit_of(7, &name) == 3300 && name[0] == 'v' && name[3] == 't');
    CHECK(7, limit_of(9, &name) == 1200 && name[1] == 'u');
    CHECK(8, limit_of(4, &name) == 0 && *name == 0);
    e2e_finish();
    return 0;
}
