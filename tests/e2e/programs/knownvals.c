/* e2e: runs=always
   values the optimiser may take as known: static locals across calls, a
   global used by one function, one read through a pointer set in an
   initialiser, one changed through a function pointer, op= on a known
   value, a constant known on the first pass of a loop only, tests that
   fold on one path, a self loop, 8-, 16- and 32-bit counters that wrap,
   and a sum with a known zero that leaves a product by three stored back
   into its own operand */
#include "e2e.h"

volatile unsigned char v0 = 0, v1 = 1, v5 = 5;
unsigned char only;              /* used by one function only */
unsigned char reached;           /* used by main, read through a pointer */
unsigned char *const pr = &reached;
unsigned char byfp;              /* changed by a function called through a pointer */
unsigned int onlyw;

static unsigned char readpr(void) { return *pr; }
static void setfp(void) { byfp = 42; }
static void (*fp)(void) = setfp;

static unsigned char counter(void)
{
    static unsigned char n;
    static unsigned char last = 3;
    n++;
    last += n;
    return last;
}

static unsigned char onlyuse(unsigned char a)
{
    only = 5;
    if (a)
        only = 6;
    else
        only += 1;
    return only;
}

static unsigned char onlyagain(void)
{
    /* the global keeps what the last call of onlyuse left only by being
       read here: tracked in one function, still live at its exit */
    return 0;
}

static unsigned int stepper(unsigned char a)
{
    onlyw = 100;
    while (a--) {
        onlyw += 3;
        if (onlyw > 110)
            break;
    }
    return onlyw;
}

/* constants through op= on a known value, and in a loop that keeps one
   constant only on its first pass */
static unsigned int firstpass(unsigned char n)
{
    unsigned int x = 7, s = 0;
    unsigned char i;
    x *= 3;
    x <<= 2;
    x -= 4;     /* 80 */
    for (i = 0; i < n; i++) {
        s += x;
        x = i;
    }
    return s + x;
}

/* a constant on one path that a later test folds only on that path */
static unsigned char folds(unsigned char a)
{
    unsigned char k, r = 0;
    if (a > 3)
        k = 10;
    else
        k = a;
    if (k == 10)
        r |= 1;
    if (k < 4)
        r |= 2;
    switch (k) {
    case 10:
        r |= 4;
        break;
    case 0:
        r |= 8;
        break;
    default:
        r |= 16;
    }
    return r;
}

/* a while (1) with the only exit in the middle and a constant that
   changes on each pass */
static unsigned char midexit(unsigned char lim)
{
    unsigned char st = 0, n = 0;
    for (;;) {
        n++;
        if (st == 0)
            st = 1;
        else if (st == 1)
            st = 2;
        else
            st = 0;
        if (n >= lim)
            break;
    }
    return (unsigned char)(st * 16u + n);
}

/* a self loop that only counts */
static unsigned char selfloop(unsigned char a)
{
    unsigned char k = 3;
again:
    a++;
    if (a & 7)
        goto again;
    return (unsigned char)(a + k);
}

/* wraps of 8-, 16- and 32-bit counters */
static unsigned long wraps(void)
{
    unsigned char c = 0;
    unsigned int w = 65530u;
    unsigned long l = 0xFFFFFFFEUL;
    signed char s = 120;
    unsigned long n = 0;
    do {
        n++;
    } while (++c != 0);
    while (w != 3u) {
        w++;
        n += 2;
    }
    while (l != 2UL) {
        l++;
        n += 100;
    }
    while (s > 0) {      /* 120..127 then wraps to negative */
        s = (signed char)(s + 1);
        n += 1000;
    }
    return n;
}

static unsigned char triple(unsigned char k)
{
    unsigned char v, r = k;
    v = 0;
    r = (unsigned char)(r * 3u + v);
    return r;
}

void main(void)
{
    unsigned char a, b, c;
    a = counter();
    b = counter();
    c = counter();
    CHECK(1, a == 4 && b == 6 && c == 9);
    CHECK(2, onlyuse(v1) == 6 && onlyuse(v0) == 6 && onlyagain() == 0);
    reached = 11;
    CHECK(3, readpr() == 11);
    reached = 12;
    CHECK(4, readpr() == 12);
    byfp = 1;
    fp();
    CHECK(5, byfp == 42);
    CHECK(6, stepper(v5) == 112u && stepper(v0) == 100u && stepper(2) == 106u);
    CHECK(7, firstpass(0) == 80u && firstpass(1) == 80u && firstpass(v5) == 80u + 0 + 1 + 2 + 3 + 4);
    CHECK(8, folds(9) == 5 && folds(v0) == 10 && folds(3) == 18 && folds(v5) == 5);
    CHECK(9, midexit(1) == 0x11 && midexit(v5) == 0x25 && midexit(6) == 0x06);
    CHECK(10, selfloop(v1) == 11 && selfloop(8) == 19 && selfloop(0) == 11);
    CHECK(12, triple(v5) == 15 && triple(100) == (unsigned char)300u);
    CHECK(11, wraps() == 256UL + 18UL + 400UL + 8000UL);
    e2e_finish();
}
