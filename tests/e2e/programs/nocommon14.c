/* e2e: families=qel14 chip=QL14B40 runs=always
   A Qel14 chip without common RAM: the temporary bytes the string table,
   the copy loops, the table of calls through pointers and the start-up's
   initialise loop use lie in bank 0 only, so the code selects bank 0 before
   it reaches them, also while it works on objects of bank 1 (the bytes at
   the same offsets of bank 1 are no RAM on this chip) */
#include "e2e.h"

const unsigned char tab[5] = {3, 1, 4, 1, 5};
const unsigned int wtab[3] = {1000, 2000, 3000};
unsigned char fill[80];
struct rec { unsigned char a, b, c, d, e, f; };
struct rec r0, r1;
unsigned char i1 = 2;
unsigned char got;
unsigned int wgot;
bit flag;
volatile unsigned char nz = 7;
unsigned char (*fp)(unsigned char);

static unsigned char add1(unsigned char x) { return x + 1; }
static unsigned char add2(unsigned char x) { return x + 2; }

void main(void)
{
    unsigned char k;
    for (k = 0; k < sizeof fill; k++)
        fill[k] = k;
    got = tab[i1];
    CHECK(1, got == 4);
    wgot = wtab[i1];
    CHECK(2, wgot == 3000);
    r0.a = 1; r0.b = 2; r0.c = 3; r0.d = 4; r0.e = 5; r0.f = 6;
    r1 = r0;
    CHECK(3, r1.a == 1 && r1.f == 6 && r1.c == 3);
    flag = nz;
    CHECK(4, flag);
    nz = 0;
    flag = nz;
    CHECK(5, !flag);
    CHECK(6, fill[79] == 79 && i1 == 2);
    fp = nz ? add1 : add2;
    got = fp(fill[3]);
    CHECK(7, got == 5);
    e2e_finish();
}
