/* e2e: runs=always
   Values changed in place through an address that calls a function
   (p[f() & 1] *= 3, *(p + (f() & 1)) <<= n): the call is made once, for
   the operators a run-time routine does (* / % <<) as for those done in
   place, on bytes and ints, read back or not (changeoncel.c has longs and
   structure members, changeoncef.c floats). A second call would change
   the other element. */
#include "e2e.h"

unsigned char calls;
unsigned char two = 2;
static unsigned char next(void) { return ++calls; }

unsigned char b[2] = {7, 0};
int w[2] = {7, 0};
unsigned char *bp = b;
int *wp = w;

/* Element 1 starts at a value, and after one call ends at another;
   element 0 stays. */
static void bset(unsigned char v) { b[1] = v; calls = 0; }
static void bcheck(unsigned char n, unsigned char e) { CHECK(n, calls == 1 && b[1] == e && b[0] == 7); }
static void wset(int v) { w[1] = v; calls = 0; }
static void wcheck(unsigned char n, int e) { CHECK(n, calls == 1 && w[1] == e && w[0] == 7); }

/* A change with the call in an index, and in pointer arithmetic. */
#define INDEX(n, T, p, start, change, e) T##set(start); p[next() & 1] change; T##check(n, e)
#define ARITH(n, T, p, start, change, e) T##set(start); (*(p + (next() & 1))) change; T##check(n, e)

static void bytes(void)
{
    unsigned char v;
    INDEX(1, b, bp, 10, *= 3, 30);
    ARITH(2, b, bp, 10, *= 3, 30);
    ARITH(3, b, bp, 100, /= 7, 14);
    INDEX(4, b, bp, 100, %= 7, 2);
    ARITH(5, b, bp, 200, += 50, 250);
    INDEX(6, b, bp, 20, -= 50, 226);
    ARITH(7, b, bp, 3, <<= two, 12);
    INDEX(8, b, bp, 0x41, |= 0x12, 0x53);
    ARITH(9, b, bp, 9, ++, 10);
    INDEX(10, b, bp, 9, --, 8);
    bset(9);
    v = ++bp[next() & 1];
    bcheck(11, 10);
    CHECK(12, v == 10);
    bset(10);
    v = (*(bp + (next() & 1)) *= 3);
    bcheck(13, 30);
    CHECK(14, v == 30);
}

static void ints(void)
{
    int v;
    INDEX(21, w, wp, -10, *= 3, -30);
    ARITH(22, w, wp, -10, *= 3, -30);
    INDEX(23, w, wp, 1000, /= -7, -142);
    ARITH(24, w, wp, -1000, %= 7, -6);
    INDEX(25, w, wp, 0x123, <<= two, 0x48C);
    ARITH(26, w, wp, 1000, += 300, 1300);
    INDEX(27, w, wp, -10, -= 300, -310);
    ARITH(28, w, wp, 0x4100, |= 0x12, 0x4112);
    INDEX(29, w, wp, 255, ++, 256);
    ARITH(30, w, wp, 256, --, 255);
    wset(255);
    v = ++wp[next() & 1];
    wcheck(31, 256);
    CHECK(32, v == 256);
    wset(1000);
    v = (*(wp + (next() & 1)) %= 7);
    wcheck(33, 6);
    CHECK(34, v == 6);
}

int main(void)
{
    bytes();
    ints();
    e2e_finish();
    return 0;
}
