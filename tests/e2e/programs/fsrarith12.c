/* e2e: families=qel12 runs=always
   Qel12: FSR is the pointer and the bank select at once. A byte read
   through FSR meets a byte of another bank in arithmetic, in a compound
   assignment into either side and in a plain assignment either way
   (fsrbank12.c has the comparisons); an element of a volatile array
   changed in place is changed in the array itself. */
#include "e2e.h"

#pragma addrqual require

bank1 volatile signed char s1;
volatile signed char sa0[3] = {5, -3, 6};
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

#define MIX(E) mix((unsigned char)(E))

/* Values of both operand orders, then the compound and plain assignments
   into either side (the array element is put back afterwards). */
#define ARITH(T, X, Y) do { \
    T keep = Y; \
    MIX(X + Y); MIX(X - Y); MIX(Y - X); MIX(X & Y); MIX(X | Y); MIX(X ^ Y); \
    X += Y; MIX(X); X -= Y; MIX(X); X &= Y; MIX(X); X |= Y; MIX(X); X ^= Y; MIX(X); \
    Y += X; MIX(Y); Y -= X; MIX(Y); Y &= X; MIX(Y); Y |= X; MIX(Y); Y ^= X; MIX(Y); \
    Y = X; MIX(Y); Y = keep; X = Y; MIX(X); \
} while (0)

static void signed_cases(void)
{
    unsigned char k, i;
    for (k = 0; k < 3; k++)
        for (i = 0; i < 3; i++) {
            idx = i;
            s1 = svals[k];
            ARITH(signed char, s1, sa0[idx]);
        }
}

static void unsigned_cases(void)
{
    unsigned char k, i;
    for (k = 0; k < 3; k++)
        for (i = 0; i < 3; i++) {
            idx = i;
            u0 = uvals[k];
            ARITH(unsigned char, u0, ua1[idx]);
        }
}

int main(void)
{
    hash = 0;
    signed_cases();
    CHECK(1, hash == 6547u);
    hash = 0;
    unsigned_cases();
    CHECK(2, hash == 59438u);
    /* the array itself holds what was put back */
    CHECK(3, sa0[0] == 5 && sa0[1] == -3 && sa0[2] == 6 && ua1[1] == 200);
    e2e_finish();
    return 0;
}
