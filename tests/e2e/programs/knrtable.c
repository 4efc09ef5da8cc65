/* e2e: runs=always functions defined without a prototype in a const table
   of prototyped function pointers (the table's element type is first
   needed by the converted address in its initialiser), called through the
   table and directly */
#include "e2e.h"

typedef int (*op_t)(int, int);

static int add(a, b) int a; int b; { return a + b; }
static int mul(a, b) int a; int b; { return a * b; }
static int sub(int a, int b) { return a - b; }

static const op_t ops[] = { add, sub, mul };

/* A byte parameter: the prototyped function takes it in W. */
typedef unsigned char (*bop_t)(unsigned char);
static unsigned char inc(c) unsigned char c; { return c + 1; }
static unsigned char dbl(unsigned char c) { return c * 2; }
static const bop_t bops[] = { inc, dbl };
volatile unsigned char k = 1;

int main(void)
{
    unsigned char i;
    int acc = 0;

    CHECK(1, ops[k](10, 3) == 7);
    for (i = 0; i < sizeof ops / sizeof ops[0]; i++)
        acc += ops[i](6, 2);
    CHECK(2, acc == 8 + 4 + 12);
    CHECK(3, add(1, 2) == 3 && mul(4, 5) == 20);
    CHECK(4, bops[k](5) == 10 && bops[k - 1](5) == 6 && inc(200) == 201);
    e2e_finish();
    return 0;
}
