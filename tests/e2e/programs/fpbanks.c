/* e2e: runs=always functions reached through one function pointer whose
   pointer parameters and results point into different banks: one of two
   handlers is also called by name with an object of bank 1, so both take
   their two pointers in the size that reaches it; a table of functions
   returns pointers into bank 0 and bank 2; a pointer to a function stepping
   a pointer through its address */
#include "e2e.h"

#pragma addrqual require

static unsigned char low0[3] = { 1, 2, 3 };
static bank2 unsigned char high2[3] = { 10, 20, 30 };
static bank1 unsigned char mid1[3] = { 5, 6, 7 };

static unsigned char sum3(unsigned char *p, unsigned char *q) { return p[0] + p[1] + p[2] + *q; }
static unsigned char mid(unsigned char *p, unsigned char *q) { return p[1] - *q; }
static unsigned char (*fp)(unsigned char *, unsigned char *);

static unsigned char *get_low(void) { return low0; }
static unsigned char *get_high(void) { return &high2[1]; }
static unsigned char *(*const getters[])(void) = { get_low, get_high };

static void bump(unsigned char **pp) { (*pp)++; }
static void back(unsigned char **pp) { (*pp)--; }
static void (*step)(unsigned char **);

int main(void)
{
    unsigned char *p, *q;
    unsigned char i, r;

    r = sum3(mid1, mid1);
    fp = sum3;
    r += fp(high2, &high2[2]);
    fp = mid;
    r += fp(high2, &high2[0]);
    CHECK(1, r == 23 + 90 + 10);
    CHECK(2, low0[1] == 2);

    r = 0;
    for (i = 0; i < 2; i++)
        r += *getters[i]();
    CHECK(3, r == 21);
    p = getters[1]();
    q = getters[0]();
    CHECK(4, p[1] == 30 && q[2] == 3);

    step = bump;
    step(&p);
    step(&q);
    CHECK(5, *p == 30 && *q == 2);
    step = back;
    step(&p);
    CHECK(6, *p == 20);
    e2e_finish();
    return 0;
}
