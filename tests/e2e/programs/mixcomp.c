/* e2e: runs=always families=qel14,qel14e mixed signed and unsigned compound assignments in a
   loop over every integer type (char, int, short long, long): each right
   operand of another type and signedness, so the usual conversions pick the
   type the operation runs in (si -= ui runs unsigned, ul += si adds the
   int's bits widened with its sign, si %= uc + 1 runs signed, sm -= um runs
   unsigned) and the result is cut to the left operand's type; once with
   static objects and once with automatic ones (the products and
   divisions of every size with their run-time routines outgrow the program
   memory of a Qel12 chip). The expected values come
   from working the same statements through the conversions of the language
   (no signed operation overflows). */
#include "e2e.h"

#define BODY \
    si -= ui; \
    ui += si; \
    uc -= si; \
    sc += ui; \
    sl -= ui; \
    ul += si; \
    sm /= (sc | 1); \
    sm *= (sc & 7); \
    um -= sl; \
    ui /= (si | 1); \
    si %= (uc + 1); \
    sc *= uc; \
    uc <<= 1; \
    sc >>= 1; \
    si >>= (uc & 7); \
    ul >>= (sc & 15); \
    sl >>= 4; \
    sl *= sc; \
    sm -= um; \
    um += sc; \
    sl ^= ul; \
    ul -= sl; \
    si += (i * -37); \
    ui ^= 0x5A5Au; \
    sm /= (sc - 3); \
    um %= (uc + 100000L); \
    sl /= (si | 1); \
    ul %= (ui + 1u); \
    uc += sm; \
    sc -= ul; \
    si -= um; \
    ui *= sc;

static unsigned char uc;
static signed char sc;
static unsigned int ui;
static int si;
static unsigned short long um;
static short long sm;
static unsigned long ul;
static long sl;

static void statics(void)
{
    unsigned char i;
    uc = 200; sc = -77; ui = 51234u; si = -1234;
    um = 0xABCDEFu; sm = -654321; ul = 0xDEADBEEFul; sl = -12345678L;
    for (i = 0; i < 7; i++) {
        BODY
    }
}

static unsigned char autos(void)
{
    unsigned char i, bad = 0;
    unsigned char uc = 200;
    signed char sc = -77;
    unsigned int ui = 51234u;
    int si = -1234;
    unsigned short long um = 0xABCDEFu;
    short long sm = -654321;
    unsigned long ul = 0xDEADBEEFul;
    long sl = -12345678L;
    for (i = 0; i < 7; i++) {
        BODY
    }
    if (uc != 228)
        bad |= 1;
    if (sc != -48)
        bad |= 2;
    if (ui != 3872u)
        bad |= 4;
    if (si != 24)
        bad |= 8;
    if (um != 65295u)
        bad |= 16;
    if (sm != 986L)
        bad |= 32;
    if (ul != 2802UL)
        bad |= 64;
    if (sl != -36L)
        bad |= 128;
    return bad;
}

int main(void)
{
    statics();
    CHECK(1, uc == 228);
    CHECK(2, sc == -48);
    CHECK(3, ui == 3872u);
    CHECK(4, si == 24);
    CHECK(5, um == 65295u);
    CHECK(6, sm == 986L);
    CHECK(7, ul == 2802UL);
    CHECK(8, sl == -36L);
    CHECK(9, autos() == 0);
    e2e_finish();
    return 0;
}
