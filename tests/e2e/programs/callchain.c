/* e2e: runs=always
   Calls through function pointers that calls return, returned in turn by
   a call: get()(k)(x), with the pointers kept in variables, a table and a
   structure on the way; a function returning a pointer to a function that
   returns a data pointer; and differences between pointers into
   two-dimensional arrays and the addresses of their elements. */
#include "e2e.h"

typedef int (*fn_t)(int);
typedef fn_t (*pick_t)(int);
typedef unsigned char *(*buf_t)(unsigned char);

static int twice(int x) { return 2 * x; }
static int thrice(int x) { return 3 * x; }
static fn_t pick(int k) { return k ? thrice : twice; }
static fn_t pickrev(int k) { return k ? twice : thrice; }
static pick_t get(void) { return pick; }
static pick_t getn(unsigned char n) { return n ? pickrev : pick; }

static const pick_t pickers[2] = {pick, pickrev};
struct hold { pick_t p; unsigned char n; };
static struct hold held;

static unsigned char cells[2][3];
static unsigned char *cell(unsigned char i) { return &cells[1][i]; }
static buf_t where(void) { return cell; }

static int grid[2][3];
static unsigned char rows[2][4];

static int off(int *p, int (*row)[3]) { return p - &row[0][0]; }

void main(void)
{
    pick_t g;
    fn_t f;
    unsigned char i = 1;
    int *ip;
    unsigned char *bp;

    CHECK(1, get()(0)(4) == 8);
    CHECK(2, get()(1)(5) == 15);
    CHECK(3, getn(1)(1)(7) == 14);
    g = getn(0);
    CHECK(4, g(0)(3) == 6);
    f = g(1);
    CHECK(5, f(2) == 6);
    CHECK(6, pickers[i](0)(10) == 30);
    held.p = get();
    CHECK(7, held.p(1)(1) == 3);
    *where()(2) = 9;
    CHECK(8, cells[1][2] == 9);

    ip = &grid[1][2];
    CHECK(9, ip - &grid[0][0] == 5);
    CHECK(10, off(&grid[1][0], grid) == 3);
    bp = &rows[1][i];
    CHECK(11, bp - &rows[0][0] == 5);
    CHECK(12, bp - rows[i] == 1);
    CHECK(13, &rows[1][3] - bp == 2);
    e2e_finish();
}
