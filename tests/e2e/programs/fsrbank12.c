/* e2e: families=qel12 runs=always
   Qel12: FSR is the pointer and the bank select at once. A byte read
   through FSR meets a byte of another bank in a comparison (signed and
   unsigned, both ways round, as a jump and as a value): the byte behind
   the pointer is read before the other byte's bank selection moves FSR.
   fsrarith12.c does the same for arithmetic and assignments. */
#include "e2e.h"

#pragma addrqual require

bank1 volatile signed char s1;
volatile signed char sa0[3] = {5, -3, 6};
volatile signed char s0;
bank1 volatile signed char sa1[3] = {5, -3, 6};
bank2 volatile unsigned char u1;
volatile unsigned char ua0[3] = {5, 200, 6};
volatile unsigned char u0;
bank2 volatile unsigned char ua1[3] = {5, 200, 6};
volatile unsigned char idx;
unsigned int hash;

static const signed char svals[3] = {-3, 5, 7};
static const unsigned char uvals[3] = {5, 200, 250};

static void mix(unsigned char b)
{
    hash = (hash << 3) + hash + b;
}

/* The six comparisons as jumps, then as values. */
#define JUMPS(X, Y) do { \
    unsigned char f = 0; \
    if (X < Y) f |= 1; \
    if (X > Y) f |= 2; \
    if (X <= Y) f |= 4; \
    if (X >= Y) f |= 8; \
    if (X == Y) f |= 16; \
    if (X != Y) f |= 32; \
    mix(f); \
} while (0)

#define VALUES(X, Y) do { \
    unsigned char v; \
    v = (X < Y); v = v << 1 | (X > Y); v = v << 1 | (X <= Y); \
    v = v << 1 | (X >= Y); v = v << 1 | (X == Y); v = v << 1 | (X != Y); \
    mix(v); \
} while (0)

/* One direct byte against each element, both ways round: the direct
   byte takes each of three values. */
#define CASES(name, D, A, vals, FORM) \
static void name(void) \
{ \
    unsigned char k, i; \
    for (k = 0; k < 3; k++) \
        for (i = 0; i < 3; i++) { \
            idx = i; \
            D = vals[k]; \
            FORM(D, A[idx]); \
            FORM(A[idx], D); \
        } \
}

CASES(signed_jumps, s1, sa0, svals, JUMPS)
CASES(signed_values, s0, sa1, svals, VALUES)
CASES(unsigned_jumps, u0, ua1, uvals, JUMPS)
CASES(unsigned_values, u1, ua0, uvals, VALUES)

int main(void)
{
    hash = 0;
    signed_jumps();
    signed_values();
    CHECK(1, hash == 28963u);
    hash = 0;
    unsigned_jumps();
    unsigned_values();
    CHECK(2, hash == 45099u);
    e2e_finish();
    return 0;
}
