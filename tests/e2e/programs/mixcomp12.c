/* e2e: runs=always families=qel12 mixed signed and unsigned compound
   assignments in a loop over char, int and short long, sized for a Qel12
   chip (mixcomp.c does every type): the usual conversions pick the type
   each operation runs in (uc /= sc | 1 divides signed, si -= um runs
   unsigned in 24 bits) and the result is cut to the left operand's type.
   The expected values come from working the same statements through the
   conversions of the language (no signed operation overflows). */
#include "e2e.h"

static unsigned char uc;
static signed char sc;
static unsigned int ui;
static int si;
static unsigned short long um;
static short long sm;

int main(void)
{
    unsigned char i;
    uc = 200;
    sc = -77;
    ui = 51234u;
    si = -1234;
    um = 0xABCDEFu;
    sm = -654321L;
    for (i = 0; i < 7; i++) {
        si -= ui;
        ui += si;
        uc -= si;
        sc += ui;
        sm -= ui;
        um += si;
        ui /= (si | 1);
        si %= (uc + 1);
        sc *= (uc & 3);
        uc <<= 1;
        sc >>= 1;
        si >>= (uc & 7);
        um >>= (sc & 7);
        sm ^= um;
        um -= sc;
        si += (i * -37);
        ui ^= 0x5A5Au;
        uc += sm;
        sc -= um;
        si -= um;
        ui *= sc;
        sm += (sc * 3);
        uc /= (sc | 1);
        sc %= (uc | 1);
    }
    CHECK(1, uc == 255);
    CHECK(2, sc == -107);
    CHECK(3, ui == 15565u);
    CHECK(4, si == -564);
    CHECK(5, um == 65897UL);
    CHECK(6, sm == 2505371L);
    e2e_finish();
    return 0;
}
