/* e2e: runs=always
   several increments and decrements in one statement, of objects of 1 to
   4 bytes, named, through pointers, members and elements, volatile or
   not: each takes effect once, and the statement reads the old value of a
   post-step and the new one of a pre-step */
#include "e2e.h"

unsigned char a[4], b[6];
unsigned int w[2];
unsigned char i, j, k, idx;
unsigned char *pidx = &idx;
unsigned int n;
unsigned int *pn = &n;
#ifndef _QEL12
unsigned long l;
unsigned long *pl = &l;
#endif
struct rec {
    unsigned char x[4];
    unsigned int wi;
};
struct rec s;
struct rec *ps = &s;
volatile struct rec vs;
volatile struct rec *pvs = &vs;
volatile unsigned char va[3];
volatile unsigned char vi;
#ifndef _QEL12
volatile struct {
    unsigned bf : 3;
} vb, *pvb = &vb;
#endif

void fill(void)
{
    for (i = 0; i != 6; i++)
        b[i] = i + 1;
    for (i = 0; i != 4; i++)
        a[i] = 0;
}

/* a value read through a pointer and stepped, beside steps of named
   objects and pointers */
void through_pointers(void)
{
    unsigned char *p, *q;

    idx = 3;
    j = 4;
    a[(*pidx)++] = b[j++];
    CHECK(1, a[3] == 5 && idx == 4 && j == 5);
    idx = 5;
    j = 1;
    a[j++] = b[(*pidx)--];
    CHECK(2, a[1] == 6 && idx == 4 && j == 2);
    n = 7;
    i = 0;
    w[i++] = (*pn)++;
    CHECK(3, w[0] == 7 && n == 8 && i == 1);
    idx = 1;
    k = 3;
    w[(*pidx)--] = b[k--] + (*pn)++;
    CHECK(4, w[1] == 12 && idx == 0 && k == 2 && n == 9);
#ifndef _QEL12
    l = 0x1FFFFUL;
    i = 1;
    w[i--] = (unsigned int)(*pl)++ + b[i];
    CHECK(5, w[1] == 0xFFFF + 2 && l == 0x20000UL && i == 0);
#endif
    p = a;
    q = b;
    k = 10;
    *p++ = *q++ + k--;
    CHECK(6, a[0] == 11 && p == a + 1 && q == b + 1 && k == 9);
    p = a + 2;
    j = 3;
    *++p = b[j++];
    CHECK(7, a[3] == 4 && p == a + 3 && j == 4);
}

/* members and elements, and steps in conditions */
void members(void)
{
    unsigned char *p, *q, m;

    i = 1;
    j = 4;
    s.x[1] = 5;
    s.x[i++] += b[j--];
    CHECK(8, s.x[1] == 10 && i == 2 && j == 3);
    i = 2;
    j = 0;
    s.x[2] = 0;
    s.wi = 0;
    ps->x[i--] -= b[j++] + (unsigned char)(ps->wi++);
    CHECK(9, s.x[2] == 0xFF && i == 1 && j == 1 && s.wi == 1);
    p = a;
    q = b;
    m = 0;
    a[0] = 1;
    a[1] = 2;
    a[2] = 9;
    while (*p++ == *q++)
        m++;
    CHECK(10, m == 2 && p == a + 3 && q == b + 3);
    i = 0;
    j = 0;
    CHECK(11, b[i++] + b[j++] == 2 && i == 1 && j == 1);
}

unsigned char twice(unsigned char c)
{
    return c + c;
}

unsigned int sum(unsigned char c, unsigned int d)
{
    return c + d;
}

/* volatile members, elements and objects through pointers, as indexes, as
   arguments and in conditions */
void volatiles(void)
{
    unsigned char m;

    vs.x[0] = 2;
    va[1] = 4;
    b[2] = 30;
    b[4] = 50;
    a[b[vs.x[0]++ + 2] & 3] = b[va[1]--];
    CHECK(12, vs.x[0] == 3 && va[1] == 3 && a[50 & 3] == 50);
    pvs->wi = 0x00FF;
    va[0] = 2;
    w[pvs->wi++ & 1] = va[0]--;
    CHECK(13, vs.wi == 0x0100 && va[0] == 1 && w[1] == 2);
    vs.x[2] = 1;
    CHECK(14, twice(vs.x[2]++) == 2 && vs.x[2] == 2);
    vs.wi = 9;
    va[2] = 5;
    CHECK(15, sum(va[2]--, ++vs.wi) == 15 && va[2] == 4 && vs.wi == 10);
    vs.x[3] = 4;
    m = 0;
    while (pvs->x[3]-- != 0)
        m++;
    CHECK(16, m == 4 && vs.x[3] == 0xFF);
    i = 1;
    va[1] = 4;
    vs.wi = 300;
    CHECK(20, twice(va[i]++) == 8 && va[1] == 5 && sum(1, pvs->wi--) == 301 && vs.wi == 299);
    vi = 2;
    va[2] = 7;
    va[0] = 3;
    m = ++va[vi] + va[vi - 2]--;
    CHECK(17, m == 11 && va[2] == 8 && va[0] == 2);
#ifndef _QEL12
    /* a bit-field wraps at its width */
    vb.bf = 7;
    m = ++pvb->bf == 0;
    CHECK(18, m == 1 && vb.bf == 0);
    vb.bf = 6;
    a[vb.bf++ & 3] = 5;
    m = vb.bf++;
    CHECK(19, a[2] == 5 && m == 7 && vb.bf == 0);
#endif
}

int main(void)
{
    fill();
    through_pointers();
    fill();
    members();
    fill();
    volatiles();
    e2e_finish();
    return 0;
}
