/* e2e: runs=always families=qel14,qel14e a member of a volatile structure
   of more than four bytes read for nothing, or in a value that its type's
   range settles (a signed char against a constant below -128), and a
   volatile byte compared with a negative constant as a call's argument: the
   member or byte is read alone, and the value is the settled one */
#include "e2e.h"

struct S { unsigned int mui; int msi; signed char msc; unsigned char muc; long msl; };
volatile struct S vs = {65281u, 8, -17, 3, 93670310L};
volatile struct S *pv = &vs;
struct S st = {1u, 28027, 3, 4, -1550180086L};
struct T { int b; signed char m; };
volatile struct T vt = {-2, 5};

int gsi;
unsigned int gui = 65521u;
long gsl;
unsigned char auc[4];
unsigned int iw = 1u;
volatile unsigned char vb = 200;
volatile signed char vsc = -100;
unsigned int ur;

static unsigned int f1(signed char a, unsigned int b) { return a * 3u + b; }

int main(void)
{
    vs.msc;
    (void)pv->msl;
    pv->mui;
    vt.m;
    CHECK(1, vs.msc == -17 && vs.msl == 93670310L && vs.mui == 65281u && vt.m == 5 && vt.b == -2);

    st.msi = (vs.msc & (3219246854 == ((signed char)6)));
    CHECK(2, st.msi == 0);
    gsi = (0xFF81u + ((*pv).msc < ((short long)(-4173749L))));
    CHECK(3, gsi == (int)0xFF81u);
    gsi = vs.msc > (short long)200;
    CHECK(4, gsi == 0);
    gsl = (((int)(pv->mui < gui)) <= ((int)(0xB4B6F526UL >> (((unsigned short long)0xFA1621UL) & 31u))));
    CHECK(5, gsl == 1);
    auc[(iw--) & 3] = (((unsigned short long)16777207UL) > (pv->muc - 0xFFFF));
    CHECK(6, auc[1] == 1 && iw == 0);
    /* settled only once the comparison's operand is known to be a byte,
       the member cut to a byte under "&" */
    ur = (auc[0] >= 300) & vs.msc;
    CHECK(11, ur == 0);

    /* Settled comparisons of a volatile byte with a negative constant as
       a call's argument. */
    ur = f1(((-6) > pv->muc), (((int)32786) ? ((signed char)0) : 32771));
    CHECK(7, ur == 0);
    ur = f1(vb >= -6, 5u);
    CHECK(8, ur == 8);
    ur = f1(vsc == -300, 7u);
    CHECK(9, ur == 7);
    ur = f1(vsc > -300, vb != -1);
    CHECK(10, ur == 4);
    e2e_finish();
}
