/* e2e: runs=always one-byte pointers into program memory widened to the
   two-byte form that also reaches data memory: an address plus a computed
   index passed to a pointer parameter, a pointer variable stored and
   compared, and a structure copied from a const table by a variable index
   through the run-time copy routine whose source reaches both memories
   (on Qel14E the two forms of a program-memory address differ) */
#include "e2e.h"

struct s5 { unsigned char a, b, c, d, e; };

static const unsigned char kb[4] = {0x11, 0x22, 0x33, 0x44};
static unsigned char rb[4] = {0x55, 0x66, 0x77, 0x88};
static const struct s5 ktab[3] = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}};
static struct s5 g5, h5;

static unsigned char idx(unsigned char i) { return i; }
static unsigned char sum2(const unsigned char *p) { return p[0] + p[1]; }
#ifndef _QEL12
static void put5(struct s5 *d, const struct s5 *s) { *d = *s; }
#endif

int main(void)
{
    const unsigned char *c;                     /* program memory only */
    const unsigned char *w;                     /* either memory */
    const struct s5 *q;
    unsigned char i = idx(2);

    CHECK(1, sum2(&rb[idx(1)]) == 0x66 + 0x77);
    CHECK(2, sum2(&kb[idx(2)]) == 0x33 + 0x44);
    CHECK(3, sum2(kb + idx(1)) == 0x22 + 0x33);
    CHECK(4, sum2(&kb[1]) == 0x22 + 0x33);

    c = &kb[i];
    w = rb;
    CHECK(5, *w == 0x55);
    w = c;                                      /* widened */
    CHECK(6, *w == 0x33 && w[1] == 0x44);
    CHECK(7, w == c && w != kb);
    c = kb + idx(0);
    CHECK(8, sum2(c) == 0x11 + 0x22);

    q = idx(1) ? &ktab[1] : &h5;                /* a source in either memory */
    h5 = *q;
    CHECK(9, h5.a == 6 && h5.e == 10);
    h5.b = 0x42;
    q = idx(0) ? &ktab[2] : &h5;
    g5 = *q;
    CHECK(10, g5.a == 6 && g5.b == 0x42 && g5.e == 10);
#ifndef _QEL12
    /* Qel12: the copy routine inside a called function would need a third
       return-stack level */
    put5(&h5, &ktab[2]);
    CHECK(13, h5.a == 11 && h5.e == 15);
    put5(&h5, &g5);
    CHECK(14, h5.a == 6 && h5.b == 0x42);
#endif
    g5 = ktab[i];                               /* variable index */
    CHECK(11, g5.a == 11 && g5.c == 13 && g5.e == 15);
    g5 = ktab[idx(0)];
    CHECK(12, g5.a == 1 && g5.b == 2 && g5.e == 5);
    e2e_finish();
    return 0;
}
