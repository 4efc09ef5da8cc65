/* e2e: runs=always
   Operations worked out by run-time routines (products, quotients,
   remainders, shifts by a count in a variable) whose operand holds another
   such operation: the outer routine's argument must not be half stored when
   the inner one calls (of the same routine or of another whose parameters
   may share its bytes). int and unsigned, the operation on either side
   and on both, as a call's argument and in a compound assignment
   (nestedlong.c: long, nestedfloat.c: float). */
#include "e2e.h"

/* Plain objects: no volatile read changes the shape of the operations. */
int p = 40, u = 1000, x;
unsigned char s = 2;

static int plus1(int a, int b) { return a + b + 1; }

#define UP ((unsigned)p)
#define UU ((unsigned)u)

int main(void)
{
    /* int: the operation in the left operand, the right one, both */
    CHECK(1, (u - p / 4) / 8 == 123);
    CHECK(2, (u * 3 - p * 5) * 7 == 19600);
    CHECK(3, (u - p * 5) % 7 == 2);
    CHECK(4, (u % 7 + p / 3) / 2 == 9);
    CHECK(5, (p - u / 3) / 8 == -36);
    CHECK(6, u / (u / 9 - p / 4) == 9);
    CHECK(7, (u - p / 4) * (u / 100 - p / 8) == 4950);
    CHECK(8, (u - (p << s)) / 8 == 105);
    /* unsigned */
    CHECK(9, (UU - UP / 3) / 7 == 141);
    CHECK(10, (UU * 3 - UP * 5) / 1000 == 2);
    /* as a call's arguments */
    CHECK(11, plus1((u - p / 4) / 8, (u * 3 - p * 5) % 7) == 124);
    CHECK(12, plus1(u - p / 4, u - p * 5) == 1791);
    /* compound assignments */
    x = 30000;
    x /= (u - p * 5);
    CHECK(13, x == 37);
    x = 30000;
    x %= (u - p / 4);
    CHECK(14, x == 300);
    x = 3;
    x *= (u - p * 5);
    CHECK(15, x == 2400);
    e2e_finish();
    return 0;
}
