/* The checks of romfirstfar.c and romfirstfar12e.c. */
#include "e2e.h"

const unsigned char pad[200] = {1, 2, 3};
const unsigned char pad2[200] = {4};
const long lt[3] = {0x12345678, 2, 3};
const short long st[2] = {0x123456, 5};
struct rec { long l; int w; };
const struct rec cs = {0x0BADF00D, 7};
volatile long g;
volatile short long s;
unsigned char i;

static void run_checks(void)
{
    g = 5;
    g ^= lt[0];
    CHECK(1, g == 0x1234567D);
    s = 1;
    s += st[0];
    CHECK(2, s == 0x123457);
    g = cs.l;
    CHECK(3, g == 0x0BADF00D);
    g ^= cs.l;
    CHECK(4, g == 0);
    CHECK(5, pad[i] == 1 && pad2[i] == 4 && st[0] < s);
}
