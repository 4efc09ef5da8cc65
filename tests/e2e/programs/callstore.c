/* e2e: runs=always
   an element changed in place whose index and value both need calls
   (a[i % 5] ^= c / 2): the value's routine leaves its result in its
   parameter area, which the index's routine may share, so the value is
   kept elsewhere until the element is changed */
#include "e2e.h"

volatile unsigned char k0 = 0, k7 = 7, k9 = 9;
volatile int cv = -9;
int wa[4] = {-3559, 8, 32767, 9};
long la[2] = {1, 2};
unsigned char ba[4] = {1, 2, 3, 4};
const int ct0[8] = {9, 7, 32766, -3, 2, 6, -32767, 9};
const unsigned char ct1[6] = {31, 2, 200, 5, 85, 254};

static unsigned char two(void)
{
    return 2;
}

int main(void)
{
    wa[ct1[k0 % 6u] % 4u] ^= ct0[k7] / 2;        /* wa[3] ^= 4 */
    CHECK(1, wa[3] == 13);
    wa[k9 % 4u] -= cv / 2;                        /* wa[1] -= -4 */
    CHECK(2, wa[1] == 12);
    wa[k9 % 7u] %= cv * 3;                        /* 32767 % -27 = 16 */
    CHECK(3, wa[2] == 16);
    la[k7 % 2u] += (long)cv * 100000L;            /* la[1] += -900000 */
    CHECK(4, la[1] == -899998L);
    la[k0 % 2u] *= cv / 3;                        /* la[0] *= -3 */
    CHECK(5, la[0] == -3L);
    ba[k7 % 4u] |= k9 * k7;                       /* ba[3] |= 63 */
    CHECK(6, ba[3] == 63);
    ba[two()] += k9 / 2;                          /* ba[2] += 4 */
    CHECK(7, ba[2] == 7);
    wa[k7 % 4u] = ct0[k9 % 8u] / -3;              /* wa[3] = -2 */
    CHECK(8, wa[3] == -2);
    e2e_finish();
    return 0;
}
