/* e2e: runs=always families=qel14,qel14e with=parts/mmmix_a.c objects of another module used by
   index and through pointers (an array of structures with pointer members,
   a pointer into it, a two-dimensional array), const tables of longs and
   structures in program memory read at run-time indices, a const table of
   pointers to the other module's static functions called from here, a
   structure passed and returned across modules, and static objects and
   functions of the same name in both modules kept apart */
#include "e2e.h"

struct cell {
    unsigned char tag;
    int val;
    unsigned char *ref;
};

struct pair {
    int lo, hi;
};

typedef int (*op_t)(int, unsigned char);

extern unsigned char bytes[];
extern struct cell cells[3];
extern struct cell *cursor;
extern signed char grid[2][3];
extern const long ltab[5];
extern const struct pair ptab[3];
extern const op_t ops[3];
int touch(void);
struct pair swap_pair(struct pair p);
int sum_cells(const struct cell *c, unsigned char n);

static unsigned char count = 7;

static int twice(int x)
{
    return x * 3 + count;
}

volatile unsigned char vi = 2;

int main(void)
{
    unsigned char i = vi, j;
    int s;
    long l;
    struct pair p, q;
    struct cell *c;
    unsigned char *bp;

    /* arrays of structures with pointer members */
    CHECK(1, cells[i - 1].val == -200 && cells[i - 1].ref == &bytes[2] && *cells[i - 1].ref == 15);
    CHECK(2, cursor->tag == 2 && *cursor->ref == 15 && cursor[1].tag == 3);
    c = cursor + (i - 1);
    CHECK(3, c->tag == 3 && c->ref == 0 && c - cells == 2);
    cells[i - 1].ref[1] = 99;
    CHECK(4, bytes[3] == 99);
    bp = cells[i - 2].ref;
    bp[i] = 77;
    CHECK(5, bytes[2] == 77 && cells[1].ref[0] == 77);
    CHECK(6, sum_cells(cells, 3) == 100 + 5 - 200 + 77 + 300);
    cursor++;
    cursor->val = 11;
    CHECK(7, cells[2].val == 11 && sum_cells(cursor - 1, i) == -200 + 77 + 11);

    /* two dimensions, by index and through a row pointer */
    s = 0;
    for (j = 0; j < 3; j++)
        s += grid[i - 1][j];
    CHECK(8, s == 15);
    {
        signed char *row = grid[i - 2];
        row[i] = -8;
        CHECK(9, grid[0][2] == -8 && *(*(grid + 1) - 1) == -8);
    }

    /* const tables in program memory */
    l = 0;
    for (j = 0; j < 5; j++)
        l += ltab[j];
    CHECK(10, l == 1L - 70000L + 123456789L - 2L + 65536L);
    CHECK(11, ltab[i + 1] == -2L && ltab[i] == 123456789L);
    CHECK(12, ptab[i].lo == 7000 && ptab[i - 1].hi == 300);
    {
        const struct pair *pp = &ptab[0];
        pp += i;
        CHECK(13, pp->hi == -7000 && pp[-2].lo == -1);
    }

    /* another module's static functions through its const table */
    CHECK(14, ops[0](10, 3) == 13 && ops[1](10, 3) == 7);
    CHECK(15, ops[i](10, 3) == (20 + 50) * 3);
    for (j = 0, s = 0; j < 3; j++)
        s += ops[j](100, j + 1);
    CHECK(16, s == 101 + 98 + (200 + 50) * 3);

    /* static objects and functions of the same name stay apart */
    CHECK(17, twice(10) == 37 && count == 7);
    CHECK(18, touch() == 51 && count == 7 && ops[2](0, 1) == 51);
    count = 9;
    CHECK(19, twice(1) == 12 && touch() == 52);

    /* structures across modules by value */
    p.lo = -5;
    p.hi = 1234;
    q = swap_pair(p);
    CHECK(20, q.lo == 1234 && q.hi == -5);
    q = swap_pair(ptab[i]);
    CHECK(21, q.lo == -7000 && q.hi == 7000);
    e2e_finish();
    return 0;
}
