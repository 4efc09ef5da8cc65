/* Const tables and pointers for mmdata.c, and a counter of its own. */
#include "../mmdata.h"

const unsigned int cwtab[6] = {1, 10, 100, 1000, 10000, 65535u};
const struct cfg ccfg = {9, 300, 123456L, {'x', 'y', 'z'}};
const char *const names[] = {"one", "three", "seven"};
unsigned char *pxarr = &xarr[2];
const unsigned int *pcw = &cwtab[3];
struct cfg *pcfg = &xcfgs[1];

static unsigned char counter = 100;

static unsigned char step(void)
{
    return 10;
}

unsigned char count_b(void)
{
    counter += step();
    return counter;
}

long scale(const struct cfg *c, int x)
{
    return (long)x * c->gain + c->offset;
}

unsigned char namelen(unsigned char i)
{
    const char *s = names[i];
    unsigned char n = 0;
    while (*s++)
        n++;
    return n;
}
