/* e2e: runs=always the address of a member reached through a pointer (&ps->x,
   &pp[0]->in.y, &s.p->x) points into the structure the pointer reaches, which
   lies in a bank of its own; so do the pointer temporaries that a stepped
   member read through a pointer is kept in */
#include "e2e.h"
#pragma addrqual require

struct In { unsigned char k; unsigned char y[2]; };
struct S { unsigned char m8; unsigned int m16; unsigned char x[4]; struct In in; };
struct H { unsigned char pad; struct S *p; };

bank2 struct S st = {1, 2, {3, 4, 5, 6}, {7, {8, 9}}};
bank3 struct S su = {10, 11, {12, 13, 14, 15}, {16, {17, 18}}};
struct S *ps = &st;
struct S *pa[1] = {&su};
struct S **pp = pa;
struct H h = {0, &su};
unsigned char *q;
unsigned char j = 6;
volatile unsigned char v8;
volatile unsigned int v16 = 18;

static unsigned int f(unsigned int a, unsigned int b) { return (unsigned int)(a * 3 + b); }

int main(void)
{
    q = &ps->x[1];
    *q = 40;
    CHECK(1, st.x[1] == 40 && su.x[1] == 13);
    q = &pp[0]->in.y[1];
    *q += 2;
    CHECK(2, su.in.y[1] == 20 && st.in.y[1] == 9);
    q = &h.p->x[2];
    *q = (unsigned char)(*q * 2);
    CHECK(3, su.x[2] == 28 && st.x[2] == 5);

    /* the stepped member's address is kept in a temporary while the call
       and the volatile step are worked out */
    while ((unsigned char)((ps->x[3]++ - f(164, v16--))) & 0)
        ;
    CHECK(4, st.x[3] == 7 && v16 == 17);
    v8 = (unsigned char)(ps->x[j & 3]--);
    CHECK(5, v8 == 5 && st.x[2] == 4);
    e2e_finish();
}
