/* e2e: runs=always a volatile element stepped where its value is read,
   through an index that the same statement steps: the element is read and
   stored at the index the statement began with */
#include "e2e.h"

volatile unsigned char vguc;
unsigned char guc;
signed char is;
unsigned int iw;
int gi;
int c = 1;
volatile unsigned char vb[4] = {10, 20, 30, 40};
volatile int vw[2] = {1000, -5};
struct S { long msl; unsigned char buc[2]; };
volatile struct S vs = {63L, {89, 194}};
volatile struct S *pv = &vs;

int main(void)
{
    vb[is++]++;
    CHECK(1, is == 1 && vb[0] == 11 && vb[1] == 20);
    guc = vb[is++]++;
    CHECK(2, is == 2 && vb[1] == 21 && vb[2] == 30 && guc == 20);
    vguc = vb[is++ & 3]--;
    CHECK(3, is == 3 && vb[2] == 29 && vb[3] == 40 && vguc == 30);
    guc = vw[iw++ & 1]++ >> 2;
    CHECK(4, iw == 1 && vw[0] == 1001 && vw[1] == -5 && guc == 250);
    gi = vw[iw++]--;
    CHECK(5, vw[1] == -6 && vw[0] == 1001 && iw == 2 && gi == -5);

    /* A member of a structure through a pointer, in a conditional value. */
    is = -32;
    guc = c ? pv->buc[(is++) & 1]++ : guc;
    CHECK(6, is == -31 && vs.buc[0] == 90 && vs.buc[1] == 194 && guc == 89);
    guc = pv->buc[(is++) & 1]++ + 1;
    CHECK(7, is == -30 && vs.buc[1] == 195 && vs.buc[0] == 90 && guc == 195);

    e2e_finish();
    return 0;
}
