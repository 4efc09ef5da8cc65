/* e2e: runs=always null and non-null one-byte pointers of each class
   widened to the two-byte form as arguments and results of functions, and
   compared with each other: a null pointer stays null and any other keeps
   its target */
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
/* A two-byte pointer (it reaches both memories), null or not. */
static const unsigned char *either(unsigned char s, unsigned char m)
{
    if (!s) return 0;
    return m ? &k[2] : &r1[2];
}
/* A parameter of the two-byte form that every class is passed to. */
static unsigned char isnull(const unsigned char *p) { return p == 0; }
static unsigned char value(const unsigned char *p) { return p ? *p : 0xEE; }
/* The two-byte form given back. */
static const unsigned char *pass(const unsigned char *p) { return p; }

/* Compared with each other (called from main: on Qel12 a read through a
   pointer into program memory is a call of its own, so the checks that read
   stay in main). */
static void compared(void)
{
    const unsigned char *w;

    w = either(zero, 0);
    CHECK(1, w == high(zero) && w == rom(zero) && w == upper(zero));
    CHECK(2, w != high(one) && w != rom(one));
    w = either(one, 0);
    CHECK(3, w == high(one) + 1 && w != upper(one) && w != rom(one) && w != high(zero));
    w = either(one, 1);
    CHECK(4, w == rom(one) + 1 && w != high(one) && w != rom(zero));
}

int main(void)
{
    /* Widened as arguments and returned. */
    CHECK(5, isnull(low(zero)) && isnull(high(zero)) && isnull(upper(zero)) && isnull(rom(zero)));
    CHECK(6, !isnull(low(one)) && !isnull(high(one)) && !isnull(upper(one)) && !isnull(rom(one)));
    CHECK(7, value(high(one)) == 5 && value(upper(one)) == 8 && value(rom(one)) == 11);
    CHECK(8, value(high(zero)) == 0xEE && value(rom(zero)) == 0xEE);
    CHECK(9, pass(high(zero)) == 0 && pass(upper(zero)) == 0 && pass(rom(zero)) == 0);
    CHECK(10, *pass(high(one)) == 5 && *pass(rom(one)) == 11);
    compared();
    e2e_finish();
    return 0;
}
