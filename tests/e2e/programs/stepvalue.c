/* e2e: runs=always families=qel14,qel14e the value of a store read wider than the object stored
   (an assignment's value in a product, an element stepped or changed in
   place as a run-time routine's argument) when the object's index steps or
   the object is volatile: the value is the object's own, after the store,
   and every step is done once */
#include "e2e.h"

signed char sa[4] = {-1, -5, -1, -127};
signed char sc;
unsigned char uc = 254;
unsigned int w = 1;
long l;
volatile int vsi;
unsigned char guc;
signed char is = -2;
signed char asc[4] = {-128, 45, -9, -41};
struct M { unsigned char muc; } st = {255};
unsigned int aui[2] = {100, 200};
long asl[2] = {0x12345678L, -1L};
unsigned short long ux = 0xF0F0F0;
unsigned long gi;
unsigned long aul[2];
short long sx = 1000;
unsigned int r;
volatile unsigned long vul = 0x80000001UL;
volatile struct S { unsigned long mul; } vs = {1385353591UL};
volatile int vi = -96;
volatile signed char vsc[2] = {-100, 100};
unsigned long lw = 0xF0000000UL;
unsigned char n16 = 16;
struct X { unsigned char k; unsigned short long x; } mx;
struct X *px = &mx;
signed char a3[4] = {1, 14, 100, 4};
unsigned int i3 = 3, u3 = 3;
unsigned char c3 = 3;
long l15 = 15;
int m4 = 0x4000;
unsigned char au4[4] = {1, 2, 3, 4};
signed char i4 = 3;
volatile struct S *pv = &vs;

static long add1(long a) { return a + 1; }
static long xor2(unsigned char a, long b) { return b ^ a; }
unsigned char ucs[4] = {127, 62, 95, 17};
signed char ix = -116;
int si;
static unsigned int sum(int a, unsigned char b) { return (unsigned int)a + b; }

int main(void)
{
    /* The value of a store into a signed char of an unsigned char value
       is the signed char's (-2), not the byte widened by zeros. */
    l = (sa[--w & 3] = (unsigned char)254) * 7;
    CHECK(1, l == -14 && w == 0 && sa[0] == -2);
    l = (sc = uc) * 7;
    CHECK(2, l == -14 && sc == -2);
    w = 2;
    l = (sa[w & 3] = uc) * 7;
    CHECK(3, l == -14 && sa[2] == -2);
    /* and an unsigned char's value is widened by zeros */
    vsi = ((guc = ((--asc[is & 3]) & 0xFFFFFFFF)) | ((unsigned long)(((signed char)121) & st.muc)));
    CHECK(4, vsi == 0xFF && guc == 0xF6 && asc[2] == -10);

    /* stepped or changed in place, its index stepping, as an argument of
       a division or a remainder */
    is = 2;
    r = (aui[(--is) & 1]++) / ((uc & 7) | 1);
    CHECK(5, r == 28 && is == 1 && aui[1] == 201);
    r = (aui[(--is) & 1]--) / 3;
    CHECK(6, r == 33 && is == 0 && aui[0] == 99);
    gi = (asl[(--is) & 1] &= ux) % 3000000000UL;
    CHECK(7, gi == 0x00F0F0F0UL && is == -1 && asl[1] == 0x00F0F0F0L);

    /* a volatile shifted in place, its value an argument */
    l = (long)(vul >>= (uc & 3)) * 3;
    CHECK(8, vul == 0x20000000UL && l == 0x60000000L);
    gi = (vs.mul <<= 1) / 7;
    CHECK(9, vs.mul == 2770707182UL && gi == 395815311UL);
    l = add1(vi >>= 4);
    CHECK(10, vi == -6 && l == -5);
    /* or multiplied, divided or reduced in place */
    vul = 1000;
    l = (vul *= (uc & 3)) / 7;
    CHECK(11, vul == 2000 && l == 285);
    l = (vul /= (uc & 3)) % 7;
    CHECK(12, vul == 1000 && l == 6);
    l = (vul %= 300) * 3;
    CHECK(13, vul == 100 && l == 300);

    /* an element of a long multiplied, divided or reduced in place, its
       value shifted into a byte by a count that varies */
    w = 1;
    aul[0] = 7;
    aul[1] = 1000;
    guc = (aul[w & 1] %= 3) << (uc & 3);
    CHECK(14, aul[1] == 1 && guc == 4);
    guc = (aul[--w & 1] *= 3) << (uc & 3);
    CHECK(15, w == 0 && aul[0] == 21 && guc == 84);
    guc = (aul[w & 1] /= 2) << (uc & 3);
    CHECK(16, aul[0] == 10 && guc == 40);
    /* its divisor stepping something too */
    aul[1] = 1000;
    uc = 7;
    guc = 3;
    guc *= (aul[(w + 1) & 1] %= (sx - (uc++))) * 255;
    CHECK(17, aul[1] == 7 && uc == 8 && guc == 235);
    /* a volatile signed byte shifted right by its width or more: copies
       of its sign, stored and used */
    w = (vsc[0] >>= 8) + 2;
    CHECK(18, w == 1 && vsc[0] == -1);
    l = vsc[1] >>= 9;
    CHECK(19, l == 0 && vsc[1] == 0);
    vsc[1] = -3;
    if ((vsc[1] >>= 12) != -1 || vsc[1] != -1) CHECK(20, 0);
    /* a long shifted by a routine, then shifted again by a count that
       stores through a pointer: the count was put in the routine's
       parameters before the inner shift called it again, and a value
       changed in place before the inner shift went to a temporary that
       the inner call never read */
    gi = lw >> n16;
    gi = (lw >> n16) >> (px->x = 2);
    CHECK(21, gi == 0x3C00UL && mx.x == 2);
    gi = ((lw |= 2) >> 28u) >> (((px->x = 0xFFFF81UL) << 1) & 31u);
    CHECK(22, gi == 3 && lw == 0xF0000002UL && mx.x == 0xFFFF81UL);
    /* an element whose index steps, changed in place by a routine, with
       another routine's call beside it: its value was worked out ahead of
       the statement, through an address not yet worked out */
    mx.k = 7;
    u3 *= ((a3[(--i3) & 3] %= (65281u >> ((l15++) & 15))) & (px->k * (--c3)));
    CHECK(23, a3[2] == 0 && u3 == 0 && i3 == 2 && c3 == 2 && l15 == 16);
    u3 = 5;
    u3 *= ((a3[(--i3) & 3] %= 8) & (c3 * c3));
    CHECK(24, a3[1] == 6 && u3 == 20 && i3 == 1);
    m4 >>= (au4[--i4 & 3] *= u3 - 17) % 16u;
    CHECK(25, m4 == 0x20 && au4[2] == 9 && i4 == 2);
    /* a member divided in place inside a call's argument, in one branch
       of a conditional value (712) */
    gi = u3 ? xor2(((px->x /= 7) != 1), 5L) : 7;
    CHECK(26, gi == 4 && mx.x == 2396727UL);

    /* an element changed in place through an index that steps, as a
       shift count or a function's argument: its address is worked out
       before the product's routine reads the element through it */
    uc = 25;
    si = -20987;
    si >>= (ucs[(--ix) & 3] *= uc) % 16u;
    CHECK(27, si == -41 && ix == -117 && ucs[3] == 169);
    r = sum(si, ucs[(--ix) & 3] *= uc);
    CHECK(28, r == 30u && ix == -118 && ucs[2] == 71);

    /* A volatile member stepped after it is read and shifted by a run-time
       routine, compared with an element stepped before it is read: the
       element's new value took the temporary that held the member's old
       one. */
    vs.mul = 5;
    aul[1] = 0x80000000UL;
    is = 3;
    r = 6;
    r ^= ((pv->mul++) >> 31) <= ((--aul[is & 1]) - 3);
    CHECK(29, vs.mul == 6 && aul[1] == 0x7FFFFFFFUL && r == 7);
    e2e_finish();
    return 0;
}
