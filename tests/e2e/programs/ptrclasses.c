/* e2e: runs=always families=qel14,qel14e
   Pointers of every class: one-byte pointers into the upper bank pair,
   two-byte pointers that may reach RAM or program memory, pointers to
   pointers, offsets that are negative or held in variables, comparisons and
   differences (between a one-byte pointer and its array's address, and
   between a RAM-or-program-memory pointer and a const array), and a table
   of pointers into bank 2 walked through a pointer to pointers in a loop
   whose body selects bank 2 for the stores. The differences are checked
   for every pair of classes: a loop bounded by one (p3 - b3 < 5) ran past
   its array when a one-byte pointer's low byte was taken from the array's
   full address. */
#include "e2e.h"

#pragma addrqual require

static unsigned char small[8] = {1, 2, 3, 4, 5, 6, 7, 8};
bank2 int words[6] = {-3, 100, -200, 300, 0x7FFF, -32768};
bank3 unsigned long longs[4] = {1UL, 0x10000UL, 0xFFFFFFFFUL, 0x12345678UL};
bank2 unsigned char counters[4] = {1, 2, 3, 4};
bank2 unsigned char b2[20];
bank3 unsigned char b3[20];
unsigned char b0[10];
struct s9 {
    unsigned char k;
    long x, y;
};
bank3 struct s9 recs[4];
static const unsigned char ctab40[40] = {1};
static const char alpha[] = "abcdefghijklmnopqrstuvwxyz";
static const int ctab[5] = {10, -20, 30, -40, 50};
static const char cmsg[] = "const text";
static char rmsg[12] = "ram text";
/* tables of pointers outside the common bytes that every bank shares */
int *slots[3];
unsigned char *hits[3];

volatile signed char vneg = -2;
volatile unsigned char vidx = 3;

static int sum_words(const int *p, unsigned char n)
{
    int s = 0;
    while (n--)
        s += *p++;
    return s;
}

static unsigned char count_char(const char *s, char c)
{
    unsigned char n = 0;
    for (; *s; ++s)
        if (*s == c)
            ++n;
    return n;
}

static void swap_ptrs(unsigned char **a, unsigned char **b)
{
    unsigned char *t = *a;
    *a = *b;
    *b = t;
}

/* the table is read with the indirect bank of the table, each element
   written with that of bank 2 */
static void bump_all(int **pp, unsigned char n, int by)
{
    unsigned char i;
    for (i = 0; i < n; ++i)
        *pp[i] += by;
}

static void count_hits(unsigned char **pp, unsigned char n)
{
    unsigned char i;
    for (i = 0; i < n; ++i)
        *pp[i] += 1;
}

static const char *find_last(const char *s, char c)
{
    const char *r = 0;
    while (*s) {
        if (*s == c)
            r = s;
        ++s;
    }
    return r;
}

static int diff_any(const unsigned char *p, const unsigned char *base) { return p - base; }

/* differences of pointers of every class with their arrays' addresses */
static void differences(unsigned char i)
{
    unsigned char *p3 = b3 + i;            /* one byte, upper bank pair */
    unsigned char *pm = i & 1 ? b2 : b0;   /* two bytes: two bank pairs */
    const unsigned char *pc = ctab40 + 2 * i;
    const char *gp = i ? alpha + 20 : rmsg; /* RAM or program memory */
    struct s9 *sp = &recs[i];

    CHECK(22, p3 - b3 == 3 && b3 - p3 == -3 && &b3[19] - p3 == 16);
    pm += i;
    CHECK(23, pm - b2 == 3 && &b2[10] - pm == 7);
    CHECK(24, pc - ctab40 == 6 && &ctab40[39] - pc == 33 && ctab40 - pc == -6);
    CHECK(25, gp - alpha == 20 && *gp == 'u' && alpha + 25 - gp == 5);
    CHECK(26, sp - recs == 3 && recs - sp == -3 && (sp - 2) - recs == 1);
    CHECK(27, diff_any(pc, ctab40) == 6 && diff_any(b2 + 7, b2) == 7 && diff_any(b3, b3 + 9) == -9 &&
                  diff_any(b0 + 1, b0) == 1);
    gp = rmsg + i - 1;
    CHECK(28, gp - rmsg == 2 && *gp == 'm');
    p3 = &b3[0];
    while (p3 - b3 < 5)
        *p3++ = 9;
    CHECK(29, b3[4] == 9 && b3[5] == 0 && p3 == b3 + 5);
}

int main(void)
{
    unsigned char *p = small + 7, *q = small;
    int *wp = &words[5];
    const int *cp;
    unsigned long *lp;
    signed char off = vneg;
    unsigned char i = vidx;
    const char *s;
    unsigned char **pp;

    /* negative and variable offsets */
    CHECK(1, p[off] == 6 && *(p + off) == 6 && p[-7] == 1);
    CHECK(2, q[i] == 4 && *(q + i + 1) == 5 && (p - i)[0] == 5);
    CHECK(3, wp[off] == 300 && wp[-5] == -3);
    /* a one-byte pointer into bank 2 against the array's address */
    wp -= i;
    CHECK(4, *wp == -200);
    CHECK(5, wp - words == 2 && &words[5] - wp == 3 && words - wp == -2);
    CHECK(6, wp > words && wp < &words[5] && wp >= &words[2] && wp <= &words[2]);
    cp = ctab + 4;
    CHECK(7, cp[off] == 30 && *(cp - i) == -20 && cp - ctab == 4);
    CHECK(8, sum_words(ctab, 5) == 30 && sum_words(words, 4) == 197);
    lp = &longs[3];
    CHECK(9, lp[-1] == 0xFFFFFFFFUL && lp[off + 1] == 0xFFFFFFFFUL && (lp - 2)[0] == 0x10000UL);
    CHECK(10, lp - longs == 3 && longs + 1 - lp == -2);
    /* pointers to pointers */
    swap_ptrs(&p, &q);
    CHECK(11, *p == 1 && *q == 8);
    pp = &p;
    (*pp)[2] = 33;
    CHECK(12, small[2] == 33 && **pp == 1);
    *pp += 4;
    CHECK(13, *p == 5 && p - small == 4);
    slots[0] = &words[0];
    slots[1] = &words[3];
    slots[2] = &words[1];
    bump_all(slots, 3, -7);
    CHECK(14, words[0] == -10 && words[3] == 293 && words[1] == 93);
    hits[0] = &counters[0];
    hits[1] = &counters[3];
    hits[2] = &counters[0];
    count_hits(hits, 3);
    CHECK(15, counters[0] == 3 && counters[3] == 5 && counters[1] == 2);
    /* pointers that reach either memory */
    s = (i & 1) ? cmsg : rmsg;
    CHECK(16, count_char(s, 't') == 3 && count_char(rmsg, 't') == 2);
    s = find_last(cmsg, 't');
    CHECK(17, s != 0 && *s == 't' && s - cmsg == 9);
    s = find_last(rmsg, 'x');
    CHECK(18, s == rmsg + 6 && s[1] == 't' && s - rmsg == 6);
    CHECK(19, find_last(cmsg, 'z') == 0);
    s = 0;
    CHECK(20, !s && s == 0);
    /* a pointer into bank 3 stepped down to the array's start */
    {
        unsigned long *e = longs + 4;
        unsigned long acc = 0;
        unsigned char k = 0;
        while (e != longs) {
            e -= 1;
            acc += *e >> k;
            ++k;
        }
        CHECK(21, acc == (0x12345678UL >> 0) + (0xFFFFFFFFUL >> 1) + (0x10000UL >> 2) + (1UL >> 3));
    }
    differences(i);
    e2e_finish();
    return 0;
}
