/* e2e: runs=always
   An element indexed by a byte remainder (a run-time call) whose dividend
   reads the low byte of another element, added to a doubled variable and
   stored to a volatile object: the byte read stays a byte read when the
   statement is built again for the code rules. The elements read as bytes
   have high bytes that must not count. */
#include "e2e.h"

int g1 = 3187;
int a0[3] = {100, 0x0103, 20614};
long l0[3] = {7, 0x7f000103L, -9};
volatile short long r;
volatile long q;
unsigned char k;

static const struct {
    unsigned char k;
    unsigned char index;  /* (unsigned char)(k - 3) % 3 */
} cases[] = {{5, 2}, {1, 2}, {3, 0}, {4, 1}, {0, 1}, {200, 2}};

static long viaPointer(const int *p)
{
    q = p[(unsigned char)(k - (unsigned char)p[1]) % 3u] + g1 + g1;
    return q;
}

int main(void)
{
    unsigned char i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        short long want = a0[cases[i].index] + 2 * g1;
        k = cases[i].k;
        r = a0[(unsigned char)(k - (unsigned char)a0[1]) % 3u] + g1 + g1;
        CHECK(10 + i, r == want);
        CHECK(20 + i, viaPointer(a0) == want);
        q = l0[(unsigned char)(k - (unsigned char)l0[1]) % 3u] + g1 + g1;
        CHECK(30 + i, q == l0[cases[i].index] + 2 * g1);
    }
    e2e_finish();
}
