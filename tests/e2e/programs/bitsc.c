/* e2e: bitsc: bit variables and bit results of calls in && || ! chains
   with a counted side effect in every operand, a bit as loop condition,
   and switches on a bit and on a sum of bits
   e2e: runs=always */
#include "e2e.h"

static unsigned char nf, ng;
static bit b1, b2;
static bit f(unsigned char v) { nf++; return v != 0; }
static bit g(unsigned char v) { ng++; return v != 0; }

static unsigned char chain(void)
{
    unsigned char r = 0;
    if (f(b1) && g(b2) || !f(b2))
        r |= 1;
    if (!(g(b1) || f(b2)) && g(1))
        r |= 2;
    b1 = f(b1) || g(0);
    if (b1) r |= 4;
    return r;
}

static unsigned char on_bits(void)
{
    unsigned char r;
    switch (b1) {
    case 0: r = 10; break;
    case 1: r = 20; break;
    default: r = 99;
    }
    switch (b1 + b2 + g(b2)) {
    case 0: r += 0; break;
    case 1: r += 1; break;
    case 2: r += 2; break;
    case 3: r += 3; break;
    }
    return r;
}

int main(void)
{
    unsigned char r, k;

    b1 = 1; b2 = 1; nf = ng = 0;
    r = chain();
    CHECK(1, r == 1 + 4 && nf == 2 && ng == 2);
    b1 = 1; b2 = 0; nf = ng = 0;
    r = chain();
    CHECK(2, r == 1 + 4 && nf == 3 && ng == 2);
    b1 = 0; b2 = 0; nf = ng = 0;
    r = chain();
    CHECK(3, r == 1 + 2 && nf == 4 && ng == 3 && !b1);
    b1 = 0; b2 = 1; nf = ng = 0;
    r = chain();
    CHECK(4, r == 0 && nf == 4 && ng == 2 && !b1);

    b1 = 1; b2 = 1; ng = 0;
    CHECK(5, on_bits() == 23 && ng == 1);
    b1 = 0; b2 = 1;
    CHECK(6, on_bits() == 12);
    b1 = 0; b2 = 0;
    CHECK(7, on_bits() == 10);

    k = 0; b1 = 1;
    while (b1) {
        if (++k == 5)
            b1 = 0;
    }
    CHECK(8, k == 5);

    e2e_finish();
    return 0;
}
