/* e2e: runs=always
   Stores through pointers that reach program memory only (const cast
   away): nothing is written, but the address and the value are worked out
   for their side effects. Every family stopped with 712 on these. */
#include "e2e.h"

const char tab[] = "hello";
const int itab[2] = {0x1234, 0x5678};
const long ltab[2] = {0x11223344, 0x55667788};
char *p;
int *ip;
long *lp;
volatile unsigned char vi = 1;
unsigned char i;
unsigned char calls;
unsigned char guard = 0x5A;

static unsigned char next(void) { return ++calls; }

int main(void)
{
    char *q = (char *)tab;

    p = (char *)tab;
    *p = 'x';
    p[vi] = 'y';
    p[i++] += 1;
    (*p)++;
    p[1] |= next();
    q[i++] = next();
    CHECK(1, i == 2 && calls == 2);
    CHECK(2, p[0] == 'h' && p[1] == 'e' && q[4] == 'o' && tab[0] == 'h');

    ip = (int *)itab;
    *ip = 5;
    ip[vi] -= 3;
    ip[i++ - 2] = next();
    *(ip + (next() & 1)) += 3;
    CHECK(3, i == 3 && calls == 4);
    CHECK(4, ip[0] == 0x1234 && ip[1] == 0x5678 && itab[1] == 0x5678);

    lp = (long *)ltab;
    *lp = 7;
    lp[vi] ^= 1;
    *(lp + i++ - 3) = next();
    lp[next() & 1] = 0;
    lp[1]++;
    CHECK(5, i == 4 && calls == 6);
    CHECK(6, lp[0] == 0x11223344 && lp[1] == 0x55667788 && ltab[0] == 0x11223344);
    CHECK(7, guard == 0x5A);
    e2e_finish();
    return 0;
}
