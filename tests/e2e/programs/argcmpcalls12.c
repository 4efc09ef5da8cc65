/* e2e: runs=always families=qel12 a comparison's value, a "!", a value of
   "&&" or "||" or a conditional value inside the argument of a call beside
   another call or a run-time routine of the same statement: the value was
   stored into its callee's parameter area ahead of the statement and
   overwritten by the other call (argcmpcalls.c has more cases) */
#include "e2e.h"

volatile int vn = -1;
int n;
unsigned char a, b, c;
unsigned X, u, r;

static unsigned h(unsigned v) { return v * 2u; }
static unsigned g(unsigned v) { return v + 10u; }

int main(void)
{
    n = vn;             /* -1 */
    a = 0;
    b = 5;
    c = 1;
    X = 10;
    u = 1;
    r = h((n < 2) + X) * g(u);
    CHECK(1, r == 242u);
    r = g(u) * h(!(n < 2) + X);
    CHECK(2, r == 220u);
    r = h((a || b) + X) + g((a < b) + u);
    CHECK(3, r == 34u);
    r = h((a && b) + X) * g(u);
    CHECK(4, r == 220u);
    r = h((c ? 3u : 5u) + X) * g(u);
    CHECK(5, r == 286u);
    r = h(!(n > 2)) + X / u;
    CHECK(6, r == 12u);
    r = ((n < 2) + X) % (u + 4) * (X / u);
    CHECK(7, r == 10u);
    e2e_finish();
    return 0;
}
