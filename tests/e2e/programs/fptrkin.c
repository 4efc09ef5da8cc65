/* e2e: runs=always warning=3526 families=qel14,qel14e
   Functions one pointer may reach share one parameter area and one place
   in memory; here some of them call others of their kind, directly, through
   a function in between and through a second pointer to some of the same
   targets, and read their own parameters (one, two and four bytes) after
   that inner call. The inner call overwrites them: the compiler warns, and
   the program, which computes wrong results, is not run. (Qel12 chips have
   no room for its frames once the warning lets the build go on.) */
#include "e2e.h"

typedef unsigned char u8;

volatile u8 seed = 5;
volatile u8 pick;

/* One-byte parameters: fb calls gb directly, eb two levels down. */
typedef u8 (*byte_fn)(u8, u8);
static u8 gb(u8 a, u8 b) { return (u8)(a * 3 + b); }
static u8 fb(u8 a, u8 b)
{
    u8 r = gb(a + 1, b + 2);
    return (u8)(r + a - b);
}
static u8 mid8(u8 s) { return (u8)(gb(s, s ^ 1) + 1); }
static u8 eb(u8 a, u8 b)
{
    u8 r = mid8(a + b);
    return (u8)(r ^ a ^ (b << 1));
}
static const byte_fn bytes[3] = {fb, gb, eb};

/* Two-byte parameters: ew calls the targets of a second pointer that
   shares two of its own, through a function in between. */
typedef unsigned (*word_fn)(unsigned);
static unsigned gw(unsigned v) { return v * 5u; }
static unsigned fw(unsigned v)
{
    unsigned r = gw(v + 100);
    return r + v;
}
static const word_fn pair[2] = {gw, fw};
static unsigned mw(unsigned v) { return pair[v & 1](v + 7) + 3; }
static unsigned ew(unsigned v)
{
    unsigned r = mw(v);
    return r ^ v;
}
static const word_fn words[3] = {gw, fw, ew};

/* Four-byte parameters with a byte after them. */
typedef long (*long_fn)(long, u8);
static long gl(long v, u8 k) { return v - k; }
static long fl(long v, u8 k)
{
    long r = gl(v * 2, k + 1);
    return r + v + k;
}
static long ml(long v) { return gl(v, 3) + 1; }
static long el(long v, u8 k)
{
    long r = ml(v + 1000);
    return r - v * k;
}
static const long_fn longs[3] = {gl, fl, el};

static u8 mid8_ref(u8 s) { return (u8)(s * 3 + (s ^ 1) + 1); }
static unsigned mw_ref(unsigned v)
{
    unsigned w = v + 7;
    return ((v & 1) ? w * 5u + 500u + w : w * 5u) + 3;
}

int main(void)
{
    u8 a = seed, b = seed + 9;
    unsigned v = seed * 1000u + 17;
    long l = 123456L + seed;

    pick = 0;
    CHECK(1, bytes[pick](a, b) == (u8)(4 * a + 5));
    CHECK(2, fb(a, b) == (u8)(4 * a + 5));
    pick = 2;
    CHECK(3, bytes[pick](a, b) == (u8)(mid8_ref(a + b) ^ a ^ (b << 1)));
    CHECK(4, eb(b, a) == (u8)(mid8_ref(a + b) ^ b ^ (a << 1)));
    pick = 1;
    CHECK(5, bytes[pick](a, b) == (u8)(a * 3 + b));

    pick = 1;
    CHECK(6, words[pick](v) == (v + 100) * 5u + v);
    CHECK(7, fw(v) == (v + 100) * 5u + v);
    pick = 2;
    CHECK(8, words[pick](v) == (mw_ref(v) ^ v));
    CHECK(9, ew(v + 1) == (mw_ref(v + 1) ^ (v + 1)));

    pick = 1;
    CHECK(10, longs[pick](l, b) == l * 3 - 1);
    CHECK(11, fl(-l, a) == -l * 3 - 1);
    pick = 2;
    CHECK(12, longs[pick](l, b) == l + 1000 - 3 + 1 - l * b);
    CHECK(13, el(l, a) == l + 1000 - 3 + 1 - l * a);
    pick = 0;
    CHECK(14, longs[pick](l, b) == l - b);

    e2e_finish();
    return 0;
}
