/* e2e: runs=always statements over the integer types that random statements
   showed the compiler refusing with 712 or working out wrongly: a volatile
   object's store widened into a sum, a volatile 24-bit value multiplied in
   place by a long whose operand stores an element, two objects changed in
   place in one operand of a long multiplied in place, a byte product whose
   left operand, taken in W, calls a routine and whose right one stores,
   an unsigned value or'ed with -1 widened into a long */
#include "e2e.h"

volatile unsigned int vui;
int gsi;
unsigned int u;

volatile short long vsx;
int asi[2];
long gl;
signed char is;

struct S { long msl; unsigned short long mux; };
struct S st;
struct S *ps = &st;
unsigned short long aux[2];
unsigned int iu;

static void notStored(void) { gsi = (vui = !u) + 5L; }
static void compareStored(void) { gsi = (vui = (u >= 3)) | 6UL; }
static void elementTimes(void) { vsx *= (asi[is & 1] = gsi) & gl; }
short long gsx;
unsigned char iub, muc;
static void byteProduct(void) { iub = (gsi += (4007122792 * muc)) * (gsx = iub + 6L); }
static void twoChanges(void)
{
    st.msl *= (unsigned short long)(5UL - (aux[iu & 1] %= 3L)) - (ps->mux |= 3);
}
static void allOnes(void) { gl %= (aux[iu % 2u] | -1); }

int main(void)
{
    /* A volatile object given a truth value, its value widened to long and
       the result narrowed into an int. */
    u = 0;
    notStored();
    CHECK(1, vui == 1 && gsi == 6);
    u = 3;
    notStored();
    CHECK(2, vui == 0 && gsi == 5);
    compareStored();
    CHECK(3, vui == 1 && gsi == 7);
    u = 2;
    compareStored();
    CHECK(4, vui == 0 && gsi == 6);

    /* A volatile 24-bit value multiplied in place by a long operand that
       stores an element through a computed index. */
    vsx = 3;
    is = 1;
    gsi = 0x1234;
    gl = 0xFF0FL;
    elementTimes();
    CHECK(5, asi[1] == 0x1234 && asi[0] == 0 && vsx == 0x360CL);
    vsx = -2;
    is = 2;
    gsi = -3;
    gl = 0x7FFFFL;
    elementTimes();
    CHECK(6, asi[0] == -3 && asi[1] == 0x1234 && vsx == -1048570L);

    /* Two objects changed in place in one operand of a long multiplied in
       place: each change's value is kept apart until the product reads
       them. */
    st.msl = 7;
    st.mux = 0x10;
    aux[1] = 10;
    iu = 1;
    twoChanges();
    CHECK(7, aux[1] == 1 && st.mux == 0x13 && st.msl == 117440407L);
    st.msl = -1;
    aux[0] = 20;
    st.mux = 0x40;
    iu = 2;
    twoChanges();
    CHECK(8, aux[0] == 2 && st.mux == 0x43 && st.msl == -16777152L);

    /* A byte product whose left operand changes an int in place by a
       routine's product: loaded into W ahead of the right operand's
       steps, it was lost. */
    gsi = 1;
    muc = 14;
    iub = 147;
    byteProduct();
    CHECK(9, gsi == -14415 && gsx == 153 && iub == 201);

    /* An unsigned value or'ed with -1 is every bit of its own type: widened
       to long it is 0xFFFFFF (0xFFFF), not -1. */
    gl = 16385L;
    aux[1] = 0xF5A834UL;
    iu = 11;
    allOnes();
    CHECK(10, gl == 16385L);
    gl = -16777216L;
    allOnes();
    CHECK(11, gl == -1L);
    gl = 70000L;
    iu = 7;
    gl %= (iu++ | -1);
    CHECK(12, gl == 4465L && iu == 8);

    e2e_finish();
    return 0;
}
