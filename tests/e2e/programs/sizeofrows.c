/* e2e: runs=always sizeof of the rows of multi-dimensional arrays (an
   element that is itself an array, reached by an index or by "*"): of
   ints, of three dimensions, of pointers, of structures, of a parameter's
   rows, as an array dimension, a case label and the count of a loop */
#include "e2e.h"

struct cell { unsigned char a; int b; };

/* only measured, never stored */
extern int grid[3][4];
extern unsigned char cube[2][3][5];
extern char *names[2][3];
extern struct cell cells[2][2];
static const long lt[2][3] = { { 1, 2, 3 }, { 4, 5, 6 } };
static unsigned char row_copy[sizeof grid[0]];
static volatile unsigned char vs;

static unsigned char param_row(int g[][4]) { return sizeof g[0] + sizeof *g; }

static unsigned char label(unsigned char n)
{
    switch (n) {
    case sizeof cube[0][0]: return 1;
    case sizeof cube[0]: return 2;
    default: return 0;
    }
}

int main(void)
{
    unsigned char i;
    long s = 0;

    CHECK(1, sizeof grid[0] == 8 && sizeof(grid[2]) == 8 && sizeof *grid == 8 && sizeof grid[0][0] == 2);
    CHECK(2, sizeof grid / sizeof grid[0] == 3 && sizeof grid[0] / sizeof grid[0][0] == 4);
    CHECK(3, sizeof cube[1] == 15 && sizeof cube[1][2] == 5 && sizeof **cube == 5 && sizeof *cube[0] == 5);
    CHECK(4, sizeof names[1] == 3 * sizeof names[0][0] && sizeof cells[1] == 2 * sizeof(struct cell));
    CHECK(5, sizeof row_copy == 8 && param_row((int (*)[4])0) == 16);
    CHECK(6, label(5) == 1 && label(15) == 2 && label(8) == 0);
    for (i = 0; i < sizeof lt[1] / sizeof lt[1][0]; i++)
        s += lt[1][i];
    CHECK(7, s == 15 && sizeof lt[0] == 12);
    vs = sizeof(cube[0]);
    CHECK(8, vs == 15);
    e2e_finish();
    return 0;
}
