/* e2e: runs=always families=qel14,qel14e two-dimensional arrays reached
   through pointers to rows (int (*)[4]), structures holding arrays indexed
   by computed and negative subscripts, pointer comparisons that end walks,
   row pointers returned from functions, and char and long pointer walks
   copying and comparing in step */
#include "e2e.h"

#define ROWS 3
#define COLS 4

static int grid[ROWS][COLS];
static long lrow[2][3] = {{1L, -2L, 3L}, {70000L, -70000L, 5L}};

struct chan {
    char name[5];
    int samples[4];
    unsigned char n;
};

static struct chan chans[3] = {
    {"ax", {1, 2, 3, 4}, 4},
    {"by", {-5, 6, -7, 8}, 2},
    {"cz", {100, 200, 300, 400}, 3}
};

static int (*rowof(int (*g)[COLS], unsigned char r))[COLS]
{
    return g + r;
}

static int rowsum(const int (*row)[COLS])
{
    const int *p = *row;
    const int *e = *row + COLS;
    int s = 0;
    while (p < e)
        s += *p++;
    return s;
}

static int chansum(const struct chan *c)
{
    const int *p = &c->samples[c->n];
    int s = 0;
    while (--p >= c->samples)
        s += *p;
    return s;
}

static unsigned char strsame(const char *a, const char *b)
{
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

static long lsum(long *from, long *to)
{
    long s = 0;
    long *p;
    for (p = to - 1; p >= from; --p)
        s += *p;
    return s;
}

void main(void)
{
    int (*rp)[COLS];
    int *ip;
    unsigned char r, c;
    int k;
    char buf[8];
    char *d;
    const char *s;

    for (r = 0; r < ROWS; r++)
        for (c = 0; c < COLS; c++)
            grid[r][c] = r * 10 + c;
    rp = rowof(grid, 2);
    CHECK(1, (*rp)[3] == 23 && rp[-1][0] == 10 && rp[-2][1] == 1);
    CHECK(2, rowsum(rp) == 20 + 21 + 22 + 23);
    CHECK(3, rowsum(grid) == 6 && rowsum(grid + 1) == 46);
    CHECK(4, (char *)(rp + 1) - (char *)rp == COLS * sizeof(int) && rp - grid == 2);
    ip = &grid[1][2];
    CHECK(5, ip[-1] == 11 && ip[2] == 20 && ip[-6] == 0);
    CHECK(6, *(ip + COLS) == 22 && &grid[2][0] - ip == 2);
    r = 1;
    c = 3;
    grid[r + 1][c - r * 2] += grid[r][c ^ 1] * 2;        /* [2][1] += [1][2]*2 */
    CHECK(7, grid[2][1] == 21 + 24);
    rp = grid;
    rp++;
    (*rp)[0] = -(*rp)[1];
    CHECK(8, grid[1][0] == -11);
    k = 0;
    for (rp = grid; rp < grid + ROWS; rp++)
        k += (*rp)[COLS - 1];
    CHECK(9, k == 3 + 13 + 23);

    CHECK(10, chansum(&chans[0]) == 10);
    CHECK(11, chansum(chans + 1) == 1);
    CHECK(12, chansum(&chans[2]) == 600);
    c = 2;
    chans[c].samples[chans[c].n] = chans[c - 1].samples[-1 + c] * 3;   /* [2].s[3] = 18 */
    chans[c].n++;
    CHECK(13, chansum(&chans[2]) == 618);
    CHECK(14, strsame(chans[1].name, "by") && !strsame(chans[2].name, "c"));
    CHECK(15, chans[2].name[1] == 'z' && chans[2].name[4] == 0);

    d = buf;
    for (s = chans[0].name; *s; )
        *d++ = *s++;
    *d++ = '-';
    s = chans[2].name;
    while ((*d++ = *s++) != 0)
        ;
    CHECK(16, strsame(buf, "ax-cz") && d - buf == 6);

    CHECK(20, lsum(lrow[0], lrow[0] + 3) == 2L);
    CHECK(21, lsum(&lrow[0][2], &lrow[1][3]) == 8L);
    CHECK(22, lsum(lrow[1], lrow[1] + 2) == 0L);
    {
        long *lp = &lrow[1][1];
        *lp-- += 1L;
        *lp *= -2;
        CHECK(23, lrow[1][1] == -69999L && lrow[1][0] == -140000L && lp == lrow[1]);
        CHECK(24, lp[-1] == 3L && (lp - 1)[-2] == 1L);
    }
    e2e_finish();
}
