/* e2e: runs=always long and word constants with zero and all-ones bytes added,
   subtracted and combined in place (at each byte position, in bank 0 and in a
   banked object, volatile or not), products of two bytes to 16 bits (the 8x8
   routines: unsigned, signed, by a byte constant), and long sums whose
   temporaries are taken again once their values are dead, among them bytes
   widened to words */
#include "e2e.h"


volatile unsigned long lsrc = 0x89ABCDEFUL;
volatile unsigned int wsrc = 0xA5C3u;
unsigned long ul;
volatile unsigned long vl;
#ifdef _QEL12
/* A Qel12 chip has room for only a few longs: the signed and the banked
   cases work on ul there. */
#define sl ul
#define bl ul
#else
long sl;
bank1 unsigned long bl;
#endif
bank1 unsigned int bw;

/* x op= k, checked against the folded value of src op k */
#define LONGOP(n, x, op, k, T) \
    do { x = lsrc; x = x op k; CHECK(n, x == (T)((T)0x89ABCDEFUL op (T)(k))); } while (0)
#define WORDOP(n, x, op, k) \
    do { x = wsrc; x = x op k; CHECK(n, x == (unsigned int)(0xA5C3u op (unsigned int)(k))); } while (0)

static void arithmetic(void)
{
    LONGOP(1, ul, +, 0x10000UL, unsigned long);
    LONGOP(2, ul, -, 0x10000UL, unsigned long);
    LONGOP(3, ul, +, 0x1200UL, unsigned long);
    LONGOP(4, ul, -, 0x1200UL, unsigned long);
    LONGOP(5, ul, +, 0x1000000UL, unsigned long);
    LONGOP(6, ul, -, 0x3000000UL, unsigned long);
    LONGOP(7, ul, +, 0xFFFF0000UL, unsigned long);
    LONGOP(8, ul, -, 0xFF00FF00UL, unsigned long);
    LONGOP(9, ul, +, 0x00FF00FFUL, unsigned long);
    LONGOP(10, ul, +, 0x76543211UL, unsigned long); /* a carry through every byte */
    LONGOP(11, ul, -, 0x89ABCDF0UL, unsigned long); /* a borrow through every byte */
    LONGOP(12, ul, +, 0x80UL, unsigned long);
    LONGOP(13, ul, -, 0xEFUL, unsigned long);
    LONGOP(14, sl, -, 0x300L, long);
    LONGOP(15, sl, +, -0x20000L, long);
    LONGOP(16, sl, -, -1L, long);
}

#ifndef _QEL12
/* (the same bytes on every family; no room for them in a Qel12 chip) */
static void logical(void)
{
    LONGOP(17, ul, &, 0xFF00FF00UL, unsigned long);
    LONGOP(18, ul, |, 0x00FF0000UL, unsigned long);
    LONGOP(19, ul, ^, 0xFF0000FFUL, unsigned long);
    LONGOP(20, ul, &, 0x0F0FFFFFUL, unsigned long);
    LONGOP(21, ul, |, 0xFF0000FFUL, unsigned long);
    LONGOP(22, ul, ^, 0x00120000UL, unsigned long);
    LONGOP(23, bl, +, 0x10000UL, unsigned long);
    LONGOP(24, bl, -, 0xFF0100UL, unsigned long);
    LONGOP(25, bl, +, 0x00010101UL, unsigned long);
    LONGOP(26, bl, &, 0xFFFF00FFUL, unsigned long);
    LONGOP(27, vl, +, 0x10000UL, unsigned long);
    LONGOP(28, vl, -, 0x100UL, unsigned long);
    LONGOP(29, vl, &, 0xFF00UL, unsigned long);
    LONGOP(30, vl, ^, 0xFFFFFFFFUL, unsigned long);
}
#endif

static void words(void)
{
    WORDOP(31, bw, +, 0x100u);
    WORDOP(32, bw, -, 0x100u);
    WORDOP(33, bw, +, 0x3Eu);
    WORDOP(34, bw, -, 0xC4u);
    WORDOP(35, bw, +, 0xFF00u);
    WORDOP(36, bw, &, 0x00FFu);
    WORDOP(37, bw, |, 0xFF00u);
    WORDOP(38, bw, ^, 0xFF00u);
    WORDOP(39, bw, +, 0x5A00u);
    WORDOP(40, bw, -, 0x01FFu);
}

bank3 volatile unsigned char ua = 255, ub = 255, uc = 16, ud = 0;
bank3 volatile signed char sa = -128, sb = 127, sc = -1, sd = 3;
bank1 unsigned int up;
bank1 int sp;

static void products(void)
{
    up = (unsigned)ua * ub;
    CHECK(50, up == 65025u);
    up = ua * (unsigned)uc;
    CHECK(51, up == 4080u);
    up = (unsigned)uc * ud;
    CHECK(52, up == 0u);
    up = (unsigned)uc * uc;
    CHECK(53, up == 256u);
    up = (unsigned)ua * 200;
    CHECK(54, up == 51000u);
    up = (unsigned)ub * 1 + (unsigned)uc * 0;
    CHECK(55, up == 255u);
    sp = (int)sa * sb;
    CHECK(56, sp == -16256);
    sp = (int)sa * sa;
    CHECK(57, sp == 16384);
    sp = (int)sc * sb;
    CHECK(58, sp == -127);
    sp = (int)sc * sc;
    CHECK(59, sp == 1);
    sp = (int)sa * sd;
    CHECK(60, sp == -384);
    sp = (int)sd * sb;
    CHECK(61, sp == 381);
#ifndef _QEL12
    /* mixed signedness: the 16x16 routine, the same value */
    sp = (int)sa * ub;
    CHECK(62, sp == -32640);
#endif
}

bank2 volatile unsigned int g0 = 1, g1 = 2, g2 = 3, g3 = 4, g4 = 5;

/* Sixty terms (thirty in a Qel12 chip's smaller program memory): each
   partial sum is a temporary of two bytes that the next term no longer
   needs. */
#define FIVE g0 + g1 + g2 + g3 + g4
#ifdef _QEL12
#define TERMS FIVE + FIVE + FIVE + FIVE + FIVE + FIVE
#define TERMS_SUM 90u
#else
#define TERMS FIVE + FIVE + FIVE + FIVE + FIVE + FIVE + FIVE + FIVE + FIVE + FIVE + FIVE + FIVE
#define TERMS_SUM 180u
#endif

static unsigned int sum60(void)
{
    return TERMS;
}

#ifndef _QEL12
/* (no room in a Qel12 chip's program memory) */
/* Bytes widened to words, summed, subtracted and combined: each term needs
   a temporary of its own while it is widened, and the chain below it is
   worked out first, so the statement holds a few temporaries however long it
   is (a 201-term sum once asked for 148 bytes of them). */
unsigned char bv[8] = {1, 2, 3, 250, 5, 6, 7, 200};
#define EIGHT bv[0] + bv[1] + bv[2] + bv[3] + bv[4] + bv[5] + bv[6] + bv[7]
#define XEIGHT bv[0] ^ bv[1] ^ bv[2] ^ bv[3] ^ bv[4] ^ bv[5] ^ bv[6] ^ bv[7]
#define DEIGHT - bv[0] - bv[1] - bv[2] - bv[3] - bv[4] - bv[5] - bv[6] - bv[7]
#define BTERMS25 EIGHT + EIGHT + EIGHT + EIGHT + EIGHT

static unsigned int widened(void)
{
    return BTERMS25 + BTERMS25 + BTERMS25 + BTERMS25 + BTERMS25 + bv[0];
}

static void widenedChains(void)
{
    unsigned int d = 5000u DEIGHT DEIGHT DEIGHT;
    CHECK(73, widened() == 25u * 474u + 1u);
    CHECK(74, d == 5000u - 3u * 474u);
    CHECK(75, (unsigned int)((XEIGHT) | (bv[3] + bv[7]) | (bv[0] & bv[1])) == ((1u ^ 2u ^ 3u ^ 250u ^ 5u ^ 6u ^ 7u ^ 200u) | 450u));
}

bank2 volatile unsigned char h0 = 200, h1 = 100;

static unsigned int mixed(unsigned char k)
{
    /* temporaries of several sizes, freed and taken again in one statement */
    return (unsigned)(g0 - g1) + (g2 ^ g3) + (unsigned)h0 * h1 + (g4 << 2) + (k ? g1 + g2 : g3 + g4) +
           ((unsigned long)g4 + 0x10000UL > 0x10000UL) + (g0 | g1) + (g2 & g3) + (g4 - g0);
}
#endif

int main(void)
{
    arithmetic();
#ifndef _QEL12
    logical();
#endif
    words();
    products();
    CHECK(70, sum60() == TERMS_SUM);
#ifndef _QEL12
    widenedChains();
    CHECK(71, mixed(1) == 65535u + 20000u + 20u + 5u + 1u + 3u + 0u + 4u + 7u);
    CHECK(72, mixed(0) == 65535u + 20000u + 20u + 9u + 1u + 3u + 0u + 4u + 7u);
#endif
    e2e_finish();
    return 0;
}
