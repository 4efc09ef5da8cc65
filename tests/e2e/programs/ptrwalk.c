/* e2e: runs=always families=qel14,qel14e
   Pointers walked over a two-dimensional array of structures in bank 2:
   stepped after use, compared, subtracted, chained into a list through
   their own members; row pointers in bank 3 reached through a pointer to
   pointers that is stepped before use. (The grid outgrows the Qel12 data
   memory.) */
#include "e2e.h"

#pragma addrqual require

struct cell { unsigned char k; int v; struct cell *link; };

bank2 struct cell grid[3][4];
bank3 struct cell *rows[3];
static struct cell **rp;

static int sum_row(const struct cell *c, unsigned char n)
{
    int s = 0;
    while (n--)
        s += (c++)->v;
    return s;
}

static void chain(struct cell *first, struct cell *last)
{
    struct cell *c;
    for (c = first; c < last; c++)
        c->link = c + 1;
    last->link = 0;
}

static unsigned char walk(const struct cell *c)
{
    unsigned char n = 0;
    for (; c; c = c->link)
        n += c->k;
    return n;
}

int main(void)
{
    unsigned char r, c, i;
    struct cell *p, *q;
    int t;

    for (r = 0; r < 3; r++) {
        rows[r] = grid[r];
        for (c = 0; c < 4; c++) {
            grid[r][c].k = r * 4 + c;
            grid[r][c].v = (int)(r * 100) - c;
        }
    }
    CHECK(1, sum_row(grid[1], 4) == 400 - 6 && sum_row(rows[2] + 1, 3) == 600 - 6);
    chain(&grid[0][0], &grid[2][3]);
    CHECK(2, walk(&grid[0][0]) == 66 && walk(&grid[2][1]) == 9 + 10 + 11);
    rp = rows;
    (*rp)->v += 5;
    (*++rp)[2].v *= 2;
    rp[1]->k |= 0x80;
    CHECK(3, grid[0][0].v == 5 && grid[1][2].v == 196 && grid[2][0].k == 0x88);
    p = &grid[1][3];
    q = p--;
    CHECK(4, q - p == 1 && p->k == 6 && q->k == 7 && (p + 2)->k == 0x88);
    q->link->v = -1;
    CHECK(5, grid[2][0].v == -1);
    t = 0;
    for (p = &grid[0][0]; p <= &grid[2][3]; p += 4)
        t += p->v;
    CHECK(6, t == 5 + 100 - 1);
    i = 0;
    p = &grid[2][3];
    while (p != &grid[0][0]) {
        --p;
        i++;
    }
    CHECK(7, i == 11);
    rows[1]->link = rows[0];
    CHECK(8, grid[1][0].link == &grid[0][0] && grid[1][0].link->link->k == 1);
    e2e_finish();
    return 0;
}
