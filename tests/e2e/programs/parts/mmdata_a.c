/* Objects of every size for mmdata.c, and a counter of its own. */
#include "../mmdata.h"

unsigned char xb = 0x5A;
signed char xsc = -100;
unsigned int xw = 0xBEEF;
int xsw = -12345;
unsigned long xl = 0xDEADBEEFUL;
long xsl = -1000000L;
float xf = 2.5f;
unsigned char xarr[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
unsigned int xwarr[5] = {100, 200, 300, 400, 500};
long xlarr[3] = {-1L, 70000L, -70000L};
struct cfg xcfg = {7, 1000, -5L, {'a', 'b', 'c'}};
struct cfg xcfgs[2] = {{1, 2, 3L, {4, 5, 6}}, {11, 12, 13L, {14, 15, 16}}};
const unsigned char ctab[] = {3, 1, 4, 1, 5, 9, 2, 6};
unsigned char xuninit[4];

static unsigned char counter;   /* mmdata_b.c has one of the same name */

static unsigned char step(void)
{
    return 1;
}

unsigned char count_a(void)
{
    counter += step();
    return counter;
}

unsigned int sum_ctab(unsigned char n)
{
    unsigned int s = 0;
    unsigned char i;
    for (i = 0; i < n; i++)
        s += ctab[i];
    return s;
}

void fill(unsigned char *p, unsigned char n, unsigned char v)
{
    while (n--)
        *p++ = v++;
}
