/* e2e: runs=always families=qel14,qel14e statements over the integer types
   that random statements showed the compiler getting wrong or refusing with
   712, which need more data memory than the Qel12 chip has */
#include "e2e.h"

/* Too large for banks 0 and 1: placed in bank 2 or 3. */
unsigned long big[22] = {4294967281UL, 7UL};
unsigned long *pf = big + 1;
int ints[4] = {5, 6, 7, 8};
int *pn = ints + 1;
unsigned short long xs[2] = {5, 6};
unsigned short long on = 5;
unsigned int gui, iw = 1, m = 3;
long ls[2] = {5L, 7L};
long sl = 1L;
unsigned char k = 1;
signed char sc;
signed char scs[4] = {-100, 100, -1, 1};
signed char *pscs = scs;
struct V { short long x; unsigned char c; long l; };
volatile struct V vs;
unsigned long ul = 100000UL;
volatile unsigned char vb = 12;

static unsigned int pass(unsigned int a) { return a; }

int main(void)
{
    /* A pointer temporary that only the final compile made (the first
       statement's product became a call there, and the temporaries made
       before no longer lined up) had no targets: the read through it
       selected no bank, and IRP was left as the indirect store of the
       statement before set it. */
    gui = (30000u + (xs[iw++ & 1] &= 18)) * (m - (--pn[2]));
    ls[k++ & 1] = on && ((*--pf)++ + ((*pn++) -= 3));
    CHECK(1, big[0] == 4294967282UL && big[1] == 7UL);
    CHECK(2, ls[1] == 1L && ints[1] == 3 && ints[3] == 7);
    CHECK(3, pf == big && pn == ints + 2 && k == 2);
    CHECK(4, xs[1] == 2 && iw == 2 && gui == (unsigned int)(30002u * (3u - 7u)));

    /* An assignment inside the divisor or the shifted value that a
       run-time routine is passed (the build stopped with 712). */
    sc = -100;
    sc %= ((ls[(k++) & 1] = sl + 10) | 1);
    CHECK(5, sc == -1 && ls[0] == 11L && ls[1] == 1L && k == 3);
    ul -= ((vs.l = (0xFFFFFFFF & 4096UL)) >> (scs[k % 4u] & 31));
    CHECK(6, vs.l == 4096L && ul == 100000UL - 4096UL / 2);

    /* An element reached through a pointer stepped first and reduced in
       place by a run-time routine, as a factor of another: the element was
       read and stored through the pointer before it was stepped. */
    scs[1] = 19;
    m = 3;
    m = ((*++pscs) %= 7) * m;
    CHECK(7, m == 15 && scs[1] == 5 && scs[0] == -100 && pscs == scs + 1);
    scs[2] = 20;
    sl = ((*++pscs) %= 7) * ls[1];
    CHECK(8, sl == 6L && scs[2] == 6 && pscs == scs + 2);

    /* A volatile byte whose product folds to 0 once it is narrowed, passed
       to a function: the read, kept for itself, stayed widened (712). */
    gui = 1;
    gui = pass(0x10000UL * vb);
    CHECK(9, gui == 0);

    e2e_finish();
    return 0;
}
