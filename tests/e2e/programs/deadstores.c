/* e2e: runs=always
   stores that look dead but are read by a called function, through a
   pointer, or are volatile; blocks alike but for the variable they store;
   a store overwritten on one branch only; the comma and conditional
   operators and && / || with calls and increments; values kept in locals
   across calls; a loop that stores a global a call reads */
#include "e2e.h"

volatile unsigned char v1 = 1, v2 = 2, v9 = 9;
volatile unsigned char port;
unsigned char g, h, seen;
unsigned int gw;
unsigned char *gp;
unsigned char calls;

static unsigned char peek(void) { return g; }
static unsigned char peekp(void) { return *gp; }
static unsigned char bump(unsigned char *p) { calls++; return ++*p; }
static unsigned char id(unsigned char x) { calls++; return x; }
static unsigned char zero(void) { calls++; return 0; }

/* a store that looks dead: read by the called function */
static unsigned char viacall(unsigned char x)
{
    unsigned char r;
    g = x;
    r = peek();
    g = 7;
    return r;
}

/* a local stored, its address taken, read through the pointer */
static unsigned char viaptr(unsigned char x)
{
    unsigned char loc;
    unsigned char r;
    loc = x;
    gp = &loc;
    r = peekp();
    loc = (unsigned char)(x + 1);
    r += *gp;
    loc = 99;
    return r;
}

/* volatile stores are all kept, in order */
static void volstores(void)
{
    port = 1;
    port = 2;
    port = port + 1;
}

/* identical blocks that differ only in the variable stored */
static void twoways(unsigned char a)
{
    if (a)
        g = 5;
    else
        h = 5;
}

static unsigned char twoways2(unsigned char a, unsigned char b)
{
    unsigned char x = 0, y = 0;
    if (a) {
        x = b + 1;
        x <<= 1;
    } else {
        y = b + 1;
        y <<= 1;
    }
    return (unsigned char)(x * 16u + y);
}

/* dead store followed by a store on one branch only */
static unsigned int partial(unsigned char a)
{
    unsigned int w;
    w = 1000;
    if (a > 5)
        w = 2000;
    w += a;
    return w;
}

/* the comma and conditional operators with side effects */
static unsigned char commas(unsigned char a)
{
    unsigned char i = 0, j = 0, r;
    r = (i++, j += a, i + j);
    r = a > 4 ? (i += 10, r + i) : (j += 20, r + j);
    return (unsigned char)(r + i * 3u);
}

/* short-circuit with calls and increments */
static unsigned char shortc(unsigned char a)
{
    unsigned char n = 0, k = 0;
    calls = 0;
    if (a && id(a) > 3 && ++n)
        k |= 1;
    if (!a || zero() || n++ > 0)
        k |= 2;
    if ((a > 1 && bump(&n)) || bump(&n))
        k |= 4;
    return (unsigned char)(k * 16u + n + calls * 64u);
}

/* values kept in locals across calls */
static unsigned int keep(unsigned char a, unsigned char b)
{
    unsigned char x = a * 3;
    unsigned int y = (unsigned int)b * 300u;
    unsigned char z;
    z = id(x);
    z += id(b);
    y += id(z);
    return y + x + b;
}

/* loop that stores the same global each pass: only the last survives,
   but a call in the loop reads it */
static unsigned char loopstore(unsigned char n)
{
    unsigned char i, s = 0;
    for (i = 0; i < n; i++) {
        g = i;
        s += peek();
    }
    g = s;
    return s;
}

/* a local stored and then the loop never runs */
static unsigned char maybe(unsigned char n)
{
    unsigned char i, last = 77;
    for (i = 0; i < n; i++)
        last = i;
    return last;
}

void main(void)
{
    unsigned char r;
    CHECK(1, viacall(v9) == 9 && g == 7);
    CHECK(2, viaptr(v2) == 5);
    volstores();
    CHECK(3, port == 3);
    g = h = 0;
    twoways(v1);
    CHECK(4, g == 5 && h == 0);
    g = h = 0;
    twoways(0);
    CHECK(5, g == 0 && h == 5);
    CHECK(6, twoways2(v1, 2) == 96 && twoways2(0, v2) == 6);
    CHECK(7, partial(3) == 1003u && partial(v9) == 2009u);
    CHECK(8, commas(v2) == 28 && commas(v9) == 54);
    r = shortc(v9);
    CHECK(9, r == 0x33);
    r = shortc(0);
    CHECK(10, r == 0xA1);
    r = shortc(v1);
    CHECK(11, r == 0x02);
    CHECK(12, keep(v2, 5) == 1522u);
    CHECK(13, loopstore(5) == 10 && g == 10);
    CHECK(14, maybe(0) == 77 && maybe(v9) == 8);
    e2e_finish();
}
