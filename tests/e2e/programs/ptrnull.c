/* e2e: runs=always null and non-null pointers of each size and class
   converted between the one-byte forms (data memory of one bank pair,
   program memory) and the two-byte form that reaches both, in assignments
   and both ways: a null pointer stays null and any other keeps its target,
   compared with 0 and with each other (ptrnullcall: through functions,
   ptrnulllib: the library's searches) */
#include "e2e.h"

unsigned char r0[3] = {1, 2, 3};
bank1 unsigned char r1[3] = {4, 5, 6};
bank3 unsigned char r3[3] = {7, 8, 9};
const unsigned char k[3] = {10, 11, 12};
volatile unsigned char zero, one = 1;

/* One-byte pointers of each class, null or not as the selector says. */
static unsigned char *low(unsigned char s) { return s ? &r0[1] : 0; }
static unsigned char *high(unsigned char s) { return s ? &r1[one] : 0; }
static unsigned char *upper(unsigned char s) { return s ? r3 + one : 0; }
static const unsigned char *rom(unsigned char s) { return s ? &k[one] : 0; }
/* A parameter of the two-byte form that every class is passed to. */
static unsigned char isnull(const unsigned char *p) { return p == 0; }
static unsigned char value(const unsigned char *p) { return p ? *p : 0xEE; }
/* The two-byte form given back. */
static const unsigned char *pass(const unsigned char *p) { return p; }

static void assigned(void)
{
    const unsigned char *w;

    /* Widened in an assignment: null stays null, the rest keep their bank. */
    w = low(zero);
    CHECK(1, w == 0 && !w);
    w = high(zero);
    CHECK(2, w == 0);
    w = upper(zero);
    CHECK(3, w == 0 && isnull(w));
    w = rom(zero);
    CHECK(4, w == 0 && value(w) == 0xEE);
    w = low(one);
    CHECK(5, w != 0 && *w == 2);
    w = high(one);
    CHECK(6, w != 0 && *w == 5);
    w = upper(one);
    CHECK(7, w != 0 && *w == 8);
    w = rom(one);
    CHECK(8, w != 0 && *w == 11);

}

static void kept(void)
{
    const unsigned char *w;
    unsigned char *d;
    const unsigned char *c;
    void *v;

    /* Kept in a one-byte pointer, stored in the two-byte form and back. */
    d = high(zero);
    w = d;
    CHECK(19, w == 0 && w == d && d == 0);
    d = (unsigned char *)w;
    CHECK(20, d == 0 && isnull(d));
    d = upper(one);
    w = d;
    CHECK(21, w == d && *w == 8 && w != 0);
    c = rom(zero);
    w = c;
    CHECK(22, w == 0 && w == c);
    c = rom(one);
    w = c;
    CHECK(23, w == c && *w == 11);
    v = high(zero);
    CHECK(24, v == 0 && pass(v) == 0);
    v = upper(one);
    CHECK(25, v != 0 && *pass(v) == 8);

}

int main(void)
{
    assigned();
    kept();
    e2e_finish();
    return 0;
}
