/* e2e: runs=always a volatile object stepped inside a condition that folds
   to always false (or always true): the condition is still worked out for
   its steps and calls, each once, and the jump goes the one way it can */
#include "e2e.h"

struct Q {
    unsigned char head, tail;
};
volatile struct Q q, *p = &q;
volatile unsigned char vx, vb, vi = 2, va[4];
volatile unsigned int v16;
volatile unsigned long v32;
unsigned char x, calls;

unsigned char f(unsigned char a, unsigned int b)
{
    calls++;
    return a + (unsigned char)b;
}

int main(void)
{
    vx = 10;
    v16 = 0x100;
    while ((unsigned char)(vx++ - f(1, v16--)) & 0)
        x++;
    CHECK(1, vx == 11 && v16 == 0xFF && calls == 1 && x == 0);
    vb = 0xFF;
    if ((vb++ & 0) != 0)
        x = 1;
    CHECK(2, vb == 0 && x == 0);
    if ((unsigned char)(vx-- - f(2, v16++)) & 0)
        x = 2;
    CHECK(3, vx == 10 && v16 == 0x100 && calls == 2 && x == 0);
    if ((p->head++ & 0) != 0)
        x = 3;
    if (va[vi & 3]-- * 0)
        x = 4;
    if (v32-- < 0)
        x = 5;
    CHECK(4, q.head == 1 && va[2] == 0xFF && v32 == 0xFFFFFFFFUL && x == 0);
    do
        x++;
    while ((unsigned char)(vx++ * 0));
    for (; (--vb & 0) != 0;)
        x += 0x10;
    CHECK(5, x == 1 && vx == 11 && vb == 0xFF);
    x = (vb++ & 0) ? 3 : 4;
    CHECK(6, x == 4 && vb == 0);
    if ((vb++ & 0) == 0)
        x = 7;
    CHECK(7, x == 7 && vb == 1);
    switch (p->tail-- & 0) {
    case 1:
        x = 8;
        break;
    }
    CHECK(8, x == 7 && q.tail == 0xFF);
    e2e_finish();
    return 0;
}
