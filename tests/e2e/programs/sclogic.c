/* e2e: sclogic: && || ! with a counted call in every operand, loops with
   several exits, do/while whose condition steps a counter, counters of
   char, signed char, long and pointer type, edge comparisons
   e2e: runs=always */
#include "e2e.h"

static unsigned char n_a, n_b, n_c;
static unsigned char fa(unsigned char v) { n_a++; return v; }
static unsigned char fb(unsigned char v) { n_b++; return v; }
static long fc(long v) { n_c++; return v; }

static unsigned char logic(unsigned char a, unsigned char b, long c)
{
    unsigned char r = 0;
    if (fa(a) && fb(b) || !fc(c))
        r |= 1;
    if (!(fa(a) || fb(b)) && fc(c) > 0)
        r |= 2;
    r |= (unsigned char)((fa(a) || fb(b) && fc(c)) << 2);
    return r;
}

static void reset(void) { n_a = n_b = n_c = 0; }

static unsigned char edges(unsigned char u, signed char s, unsigned int ui, int si, unsigned long ul, long sl)
{
    unsigned char m = 0;
    if (u <= 0xFF) m |= 1;
    if (u < 0) m |= 2;
    if (s >= -128 && s <= 127) m |= 4;
    if (si < (unsigned char)1) m |= 8;
    if (si < 1u) m |= 16;
    if (sl < 0 && ul > 0x7FFFFFFFUL) m |= 32;
    if (ui > 0x7FFF) m |= 64;
    if (s < u) m |= 128;
    return m;
}

static unsigned char find2(const unsigned char t[][4], unsigned char want, unsigned char *pi)
{
    unsigned char i, j;
    for (i = 0; i < 3; i++) {
        for (j = 0; j < 4; j++) {
            if (t[i][j] == want)
                goto found;
            if (t[i][j] == 0)
                break;
        }
    }
    return 0xFF;
found:
    *pi = i;
    return j;
}

static const unsigned char tab[3][4] = { { 1, 2, 0, 9 }, { 3, 4, 5, 6 }, { 7, 0, 8, 8 } };

static unsigned char steps;
static unsigned char step(void) { return ++steps; }

int main(void)
{
    unsigned char r, i, k;
    signed char sc;
    long l;
    const unsigned char *p;
    unsigned int sum;

    reset(); r = logic(1, 1, 0);
    CHECK(1, r == 5 && n_a == 3 && n_b == 1 && n_c == 0);
    reset(); r = logic(1, 0, 0);
    CHECK(2, r == 5 && n_a == 3 && n_b == 1 && n_c == 1);
    reset(); r = logic(0, 0, 5);
    CHECK(3, r == 2 && n_a == 3 && n_b == 2 && n_c == 2);
    reset(); r = logic(0, 0, 0);
    CHECK(4, r == 1 && n_a == 3 && n_b == 2 && n_c == 2);
    reset(); r = logic(0, 7, 0x100L);
    CHECK(5, r == 4 && n_a == 3 && n_b == 2 && n_c == 2);
    reset(); r = logic(0, 0, -1L);
    CHECK(6, r == 0 && n_a == 3 && n_b == 2 && n_c == 2);

    CHECK(7, edges(0, -128, 0x8000u, 0, 0x80000000UL, -1L) == 1 + 4 + 8 + 16 + 32 + 64 + 128);
    CHECK(8, edges(255, 127, 0x7FFFu, 1, 0x7FFFFFFFUL, 0) == 1 + 4 + 128);
    /* -1 < 1u is false: si becomes unsigned */
    CHECK(9, edges(0, 0, 0, -1, 0, 0) == 1 + 4 + 8);
    CHECK(10, edges(5, -1, 0, -32768, 0, 0) == 1 + 4 + 8 + 128);

    CHECK(11, find2(tab, 5, &i) == 2 && i == 1);
    CHECK(12, find2(tab, 9, &i) == 0xFF);
    CHECK(13, find2(tab, 8, &i) == 0xFF);
    CHECK(14, find2(tab, 7, &i) == 0 && i == 2);

    /* continue in do/while goes to the condition, which steps a counter */
    steps = 0; k = 0;
    do {
        if (steps & 1)
            continue;
        k++;
    } while (step() < 9);
    CHECK(15, steps == 9 && k == 5);

    sum = 0;
    for (sc = 5; sc >= -5; sc--)
        sum += (unsigned char)sc;
    CHECK(16, sum == 15 + 5 * 256 - 15);
    k = 0;
    for (i = 250; i != 4; i++)
        k++;
    CHECK(17, k == 10);
    k = 0;
    for (l = 0x7FFFFFF0L; l > 0; l += 4)
        k++;
    CHECK(18, k == 4);
    k = 0;
    for (l = -70000L; l < 70000L; l += 20000L)
        if (l < 0) k++; else k += 16;
    CHECK(19, k == 4 + 16 * 3);
    sum = 0;
    for (p = &tab[2][3]; p >= &tab[0][0]; p--) {
        if (*p == 0) continue;
        if (*p == 3) break;
        sum += *p;
    }
    CHECK(20, sum == 8 + 8 + 7 + 6 + 5 + 4);
    k = 0;
    for (i = 0; ; i++) {
        if (i == 3) continue;
        if (i > 6) break;
        k += i;
    }
    CHECK(21, k == 0 + 1 + 2 + 4 + 5 + 6);

    e2e_finish();
    return 0;
}
