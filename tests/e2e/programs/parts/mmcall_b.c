/* Functions called only through pointers: a table of handlers in program
   memory, a pointer set here and called in another module. The globals
   counter and step are named like statics of mmcall.c, an earlier module. */
#include "../mmcall.h"

unsigned char counter;

unsigned char step(unsigned char x)
{
    return x + 2;
}

static unsigned char add(unsigned char a, unsigned char b) { counter++; return a + b; }
static unsigned char sub(unsigned char a, unsigned char b) { counter++; return a - b; }
static unsigned char mx(unsigned char a, unsigned char b) { return step(a > b ? a : b) - 2; }
static unsigned char xr(unsigned char a, unsigned char b) { return a ^ b; }

static long neg(long x) { return -x; }
static long dbl(long x) { return x * 2 + counter; }

const struct handler handlers[4] = {{'+', add}, {'-', sub}, {'M', mx}, {'^', xr}};
op_fn current;
lop_fn lops[2] = {neg, dbl};

void set_current(unsigned char i)
{
    current = handlers[i].op;
}
