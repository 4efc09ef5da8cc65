/* e2e: runs=always families=qel14,qel14e functions that take each other's
   results as arguments in a chain of diamonds: every function of a level
   is an argument of both functions of the level above, so the call tree
   from main reaches the last level along 2^22 paths; the listing of that
   tree in the assembly stays small (written in full, it took minutes and
   half a gigabyte) */
#include "e2e.h"

#define LEVEL(i, k)                                                        \
    static unsigned int a##i(unsigned int x) { return x + k; } \
    static unsigned int b##i(unsigned int x) { return x ^ k; }

LEVEL(0, 3) LEVEL(1, 5) LEVEL(2, 7) LEVEL(3, 11) LEVEL(4, 13) LEVEL(5, 17)
LEVEL(6, 19) LEVEL(7, 23) LEVEL(8, 29) LEVEL(9, 31) LEVEL(10, 37) LEVEL(11, 41)
LEVEL(12, 43) LEVEL(13, 47) LEVEL(14, 53) LEVEL(15, 59) LEVEL(16, 61)
LEVEL(17, 67) LEVEL(18, 71) LEVEL(19, 73) LEVEL(20, 79) LEVEL(21, 83)
LEVEL(22, 89)

unsigned char seed = 1;
unsigned char sum;

/* Both functions of level i take the results of both of level j. */
#define LINK(i, j)                                 \
    sum = (unsigned char)(sum + a##i(a##j(seed)));  \
    sum = (unsigned char)(sum + a##i(b##j(sum)));   \
    sum = (unsigned char)(sum ^ b##i(a##j(sum)));   \
    sum = (unsigned char)(sum + b##i(b##j(seed)))

int main(void)
{
    sum = 0;
    LINK(0, 1); LINK(1, 2); LINK(2, 3); LINK(3, 4); LINK(4, 5); LINK(5, 6);
    LINK(6, 7); LINK(7, 8); LINK(8, 9); LINK(9, 10); LINK(10, 11); LINK(11, 12);
    LINK(12, 13); LINK(13, 14); LINK(14, 15); LINK(15, 16); LINK(16, 17);
    LINK(17, 18); LINK(18, 19); LINK(19, 20); LINK(20, 21); LINK(21, 22);
    CHECK(1, sum == 245);

    e2e_finish();
    return 0;
}
