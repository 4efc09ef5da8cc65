/* e2e: runs=always
   goto out of two loops and into the inner one, break and continue in a
   do-while inside a switch inside a for, fall-through chains with the
   default in the middle, sparse 16-bit cases, a variable assigned on one
   branch and read after the join, a constant known on one path only,
   counters that wrap past 255 and below 0, early returns from two loops,
   loops on pointer conditions */
#include "e2e.h"

volatile unsigned char v3 = 3, v0 = 0, v7 = 7, v200 = 200;
unsigned char trace[10];
unsigned char tn;

static void mark(unsigned char c)
{
    if (tn < sizeof trace)
        trace[tn++] = c;
}

/* goto out of two loops and back into the inner one */
static unsigned int gotoloops(unsigned char n)
{
    unsigned char i, j;
    unsigned int acc = 0;
    i = 0;
    j = 0;
    if (n > 5)
        goto inner;
    for (i = 0; i < n; i++) {
        for (j = 0; j < n; j++) {
        inner:
            acc += (unsigned int)i * 10u + j;
            if (acc > 300u)
                goto out;
            if (j == 2)
                break;
        }
        if (i == 3)
            continue;
        acc++;
    }
    return acc;
out:
    return acc + 1000u;
}

/* break and continue in a do-while inside a switch inside a for */
static unsigned int nest(unsigned char n)
{
    unsigned char i, k;
    unsigned int r = 0;
    for (i = 0; i < n; i++) {
        switch (i & 3) {
        case 0:
            k = 0;
            do {
                k++;
                if (k == 2)
                    continue;
                if (k == 5)
                    break;
                r += k;
            } while (k < 8);
            r += 100;
            break;
        case 1:
            k = 3;
            do {
                r += 7;
                if (--k == 1)
                    break;
            } while (k);
            /* fall through */
        case 2:
            r += 1000;
            continue;
        default:
            r += 3;
            if (i > 5)
                break;
            r += 5;
        }
        r += 10000u;
    }
    return r;
}

/* fall-through chain, default in the middle, dense cases */
static unsigned char chain(unsigned char c)
{
    unsigned char r = 0;
    switch (c) {
    case 1:
        r |= 1;
    case 2:
        r |= 2;
    default:
        r |= 4;
    case 3:
        r |= 8;
    case 4:
        r |= 16;
        break;
    case 5:
        r |= 32;
    case 6:
        r |= 64;
    }
    return r;
}

/* sparse cases with default in the middle on a 16-bit value */
static int sparse(int v)
{
    switch (v) {
    case -1000:
        return 1;
    case 7:
        return 2;
    default:
        return v / 2;
    case 255:
    case 256:
        return 4;
    case 0x7FFF:
        return 5;
    case -32768:
        return 6;
    }
}

/* a variable assigned on one branch and read after the join; a constant
   known on one path only */
static unsigned char join(unsigned char a)
{
    unsigned char x, y;
    y = 5;
    if (a > 10) {
        x = 1;
        y = 9;
    } else {
        x = a;
    }
    if (a == 3)
        y = 3;
    return (unsigned char)(x * 16u + y);
}

static unsigned char onepath(unsigned char a)
{
    unsigned char c = 4;
    if (a & 1)
        c = a;
    /* c is 4 here only when a is even */
    if (c == 4)
        return 1;
    return (unsigned char)(c + 100);
}

/* counters that wrap */
static unsigned int wrapcount(void)
{
    unsigned char c;
    unsigned int n = 0;
    c = 250;
    do {
        n++;
        c++;
    } while (c != 4);        /* 250..255, 0..3: 10 steps */
    for (c = 3; c != 252; c--)
        n += 2;              /* 3,2,1,0,255,254,253: 7 steps */
    c = 0;
    do
        n++;
    while (++c);             /* 256 */
    return n;
}

/* early return from inside two loops */
static int findpair(const signed char *p, unsigned char n, signed char sum)
{
    unsigned char i, j;
    for (i = 0; i < n; i++)
        for (j = i + 1; j < n; j++)
            if (p[i] + p[j] == sum)
                return i * 16 + j;
    return -1;
}

static const signed char nums[] = {5, -3, 12, 40, -7, 9, 33};

/* a loop whose condition is a pointer */
static unsigned char walk(const char *s)
{
    const char *p = s;
    unsigned char n = 0;
    while (*p)
        p++;
    while (p != s) {
        --p;
        if (*p == 'a')
            n++;
    }
    return n;
}

static unsigned char *nextnz(unsigned char *p, unsigned char *end)
{
    for (; p < end; p++)
        if (*p)
            return p;
    return 0;
}

unsigned char buf[8] = {0, 0, 3, 0, 5, 0, 0, 0};

void main(void)
{
    unsigned char i;
    unsigned char *q;
    unsigned int s;

    CHECK(1, gotoloops(4) == 195u);
    CHECK(2, gotoloops(9) == 1318u);
    CHECK(3, gotoloops(0) == 0u);
    CHECK(4, nest(8) == 44255u);
    CHECK(5, nest(v3) == 12122u);
    CHECK(6, chain(1) == 31 && chain(2) == 30 && chain(3) == 24 && chain(4) == 16);
    CHECK(7, chain(5) == 96 && chain(6) == 64 && chain(0) == 28 && chain(v200) == 28);
    CHECK(8, sparse(-1000) == 1 && sparse(7) == 2 && sparse(255) == 4 && sparse(256) == 4);
    CHECK(9, sparse(32767) == 5 && sparse(-32767 - 1) == 6 && sparse(-9) == -4 && sparse(100) == 50);
    CHECK(10, join(12) == 25 && join(3) == 51 && join(v7) == 117 && join(v0) == 5);
    CHECK(11, onepath(2) == 1 && onepath(v3) == 103 && onepath(v0) == 1 && onepath(5) == 105);
    CHECK(12, wrapcount() == 10u + 14u + 256u);
    CHECK(13, findpair(nums, sizeof nums, 2) == 0x01 && findpair(nums, 7, 42) == 0x56);
    CHECK(14, findpair(nums, 7, 100) == -1);
    CHECK(15, walk("banana") == 3 && walk("") == 0 && walk("a") == 1);
    q = nextnz(buf, buf + 8);
    CHECK(16, q == buf + 2);
    q = nextnz(q + 1, buf + 8);
    CHECK(17, q == buf + 4);
    CHECK(18, nextnz(q + 1, buf + 8) == 0);
    s = 0;
    for (i = 0; i < 8; i++)
        mark(i);
    for (i = 0; i < tn; i++)
        s += trace[i];
    CHECK(19, s == 28 && tn == 8);
    e2e_finish();
}
