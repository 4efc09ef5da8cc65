/* e2e: runs=always a value of more than a byte stepped in place and compared
   with a constant written on its left ("233 < --n"), the answer widened into
   a call's argument or stored: the comparison reads the stepped value */
#include "e2e.h"

unsigned int gui;
int gsi;
unsigned long gul;
long gsl;
unsigned int aui[2];
struct S { unsigned int m; } st, *ps = &st;
long r;

static long flip(unsigned char a, long b) { return b ^ a; }
static long same(long b) { return b; }

int main(void)
{
    /* Answers widened into a long argument: 1 ^ answer. */
    gui = 0; r = flip(1, 233 < (--gui));
    CHECK(1, r == 0 && gui == 0xFFFF);
    gui = 0; r = flip(1, 233 >= (--gui));
    CHECK(2, r == 1 && gui == 0xFFFF);
    gui = 0; r = flip(1, 0 < (++gui));
    CHECK(3, r == 0 && gui == 1);
    gui = 1; r = flip(1, 0 >= (--gui));
    CHECK(4, r == 0 && gui == 0);
    gsi = 0; r = flip(1, 0 < (++gsi));
    CHECK(5, r == 0 && gsi == 1);
    gsi = 0; r = flip(1, 0 >= (++gsi));
    CHECK(6, r == 1 && gsi == 1);
    gul = 0; r = flip(1, 233 < (--gul));
    CHECK(7, r == 0 && gul == 0xFFFFFFFFUL);
    gul = 1; r = flip(1, 0 >= (--gul));
    CHECK(8, r == 0 && gul == 0);
    gsl = 0; r = flip(1, 0 < (++gsl));
    CHECK(9, r == 0 && gsl == 1);
    gsl = 0; r = same(0 >= (++gsl));
    CHECK(10, r == 0 && gsl == 1);
    gui = 0; r = same(233 < (gui -= 1));
    CHECK(11, r == 1 && gui == 0xFFFF);
    gui = 0; r = same(233 < (gui = gui - 1));
    CHECK(12, r == 1 && gui == 0xFFFF);

    /* Through an element and a member. */
    aui[1] = 0; r = flip(1, 233 < (--aui[1]));
    CHECK(13, r == 0 && aui[1] == 0xFFFF);
    st.m = 0; r = flip(1, 233 < (--ps->m));
    CHECK(14, r == 0 && st.m == 0xFFFF);

    /* Stored, and the other orderings and equalities. */
    gui = 0; r = 233 < (--gui);
    CHECK(15, r == 1 && gui == 0xFFFF);
    gui = 0; r = flip(1, 234 <= (--gui));
    CHECK(16, r == 0);
    gui = 0; r = flip(1, 233 > (--gui));
    CHECK(17, r == 1);
    gui = 0; r = flip(1, 0xFFFF == (--gui));
    CHECK(18, r == 0);
    gui = 0; r = flip(1, 0 != (gui++));
    CHECK(19, r == 1 && gui == 1);
    e2e_finish();
}
