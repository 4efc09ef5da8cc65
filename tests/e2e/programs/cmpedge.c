/* e2e: cmpedge: comparisons at the edges of every width where the usual
   conversions decide: int against 0x8000 (unsigned), unsigned int against
   -1, bytes promoted to int, long against 0xFFFFFFFF and 0x80000000
   e2e: runs=always */
#include "e2e.h"

static volatile int vi;
static volatile unsigned int vu;
static volatile signed char vs;
static volatile unsigned char vc;
static volatile long vl;
static volatile unsigned long vul;

static unsigned char i_cmp(int i)
{
    unsigned char m = 0;
    if (i < 0x8000) m |= 1;        /* unsigned compare */
    if (i < 0x7FFF) m |= 2;
    if (i <= -1) m |= 4;
    if (i > -32768) m |= 8;
    if (i >= 0xFF) m |= 16;
    if ((unsigned char)i > 0x7F) m |= 32;
    if (i < (int)0x8000) m |= 64; /* never */
    if (i != 0xFFFF) m |= 128;    /* unsigned compare */
    return m;
}

static unsigned char u_cmp(unsigned int u)
{
    unsigned char m = 0;
    if (u > -1) m |= 1;            /* never */
    if (u == -1) m |= 2;
    if (u >= 0x8000) m |= 4;
    if ((int)u < 0) m |= 8;
    if (u <= 0xFF) m |= 16;
    if (u > 0) m |= 32;
    return m;
}

static unsigned char b_cmp(unsigned char c, signed char s)
{
    unsigned char m = 0;
    if (c > -1) m |= 1;            /* always: promoted to int */
    if (c == -1) m |= 2;           /* never */
    if (s == 0xFF) m |= 4;         /* never */
    if (s < c) m |= 8;
    if (s > 0x7F) m |= 16;         /* never */
    if (c >= 0x80) m |= 32;
    if (s <= -128) m |= 64;
    if ((unsigned char)s == c) m |= 128;
    return m;
}

static unsigned char l_cmp(long l, unsigned long ul)
{
    unsigned char m = 0;
    if (l < 0xFFFFFFFF) m |= 1;    /* unsigned compare */
    if (l < 0x80000000) m |= 2;    /* unsigned compare */
    if (l < 0) m |= 4;
    if (ul > 0x7FFFFFFF) m |= 8;
    if (l > -2147483647L) m |= 16;
    if (ul < l) m |= 32;           /* unsigned compare */
    if (l >= 0x10000L) m |= 64;
    if ((int)l < 0) m |= 128;
    return m;
}

int main(void)
{
    vi = -1;
    CHECK(1, i_cmp(vi) == 2 + 4 + 8 + 32);
    vi = 0x7FFF;
    CHECK(2, i_cmp(vi) == 1 + 8 + 16 + 32 + 128);
    vi = (int)0x8000;
    CHECK(3, i_cmp(vi) == 2 + 4 + 128);
    vi = 0xFF;
    CHECK(4, i_cmp(vi) == 1 + 2 + 8 + 16 + 32 + 128);
    vi = 0;
    CHECK(5, i_cmp(vi) == 1 + 2 + 8 + 128);

    vu = 0xFFFF;
    CHECK(6, u_cmp(vu) == 2 + 4 + 8 + 32);
    vu = 0x8000;
    CHECK(7, u_cmp(vu) == 4 + 8 + 32);
    vu = 0x7FFF;
    CHECK(8, u_cmp(vu) == 32);
    vu = 0x100;
    CHECK(9, u_cmp(vu) == 32);
    vu = 0;
    CHECK(10, u_cmp(vu) == 16);

    vc = 0xFF; vs = -1;
    CHECK(11, b_cmp(vc, vs) == 1 + 8 + 32 + 128);
    vc = 0; vs = -128;
    CHECK(12, b_cmp(vc, vs) == 1 + 8 + 64);
    vc = 0x80; vs = -128;
    CHECK(13, b_cmp(vc, vs) == 1 + 8 + 32 + 64 + 128);
    vc = 0x7F; vs = 127;
    CHECK(14, b_cmp(vc, vs) == 1 + 128);

    vl = -1; vul = 0xFFFFFFFFUL;
    CHECK(15, l_cmp(vl, vul) == 4 + 8 + 16 + 128);
    vl = 0x7FFFFFFFL; vul = 0x80000000UL;
    CHECK(16, l_cmp(vl, vul) == 1 + 2 + 8 + 16 + 64 + 128);
    vl = -2147483647L - 1; vul = 0;
    CHECK(17, l_cmp(vl, vul) == 1 + 4 + 32);
    vl = 0xFFFFL; vul = 0xFFFEUL;
    CHECK(18, l_cmp(vl, vul) == 1 + 2 + 16 + 32 + 128);
    vl = 0x10000L; vul = 0x7FFFFFFFUL;
    CHECK(19, l_cmp(vl, vul) == 1 + 2 + 16 + 64);

    e2e_finish();
    return 0;
}
