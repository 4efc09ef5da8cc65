/* e2e: swside: switch on expressions with side effects evaluated once
   (stepped pointers, volatile reads, compound assignment), on wide values
   given as a jump table, and switches whose every case returns from
   inside loops
   e2e: runs=always */
#include "e2e.h"

static volatile unsigned char port;
static unsigned char reads;

static unsigned char decode(const unsigned char **pp)
{
    unsigned char n = 0;
    for (;;) {
        switch (*(*pp)++) {
        case 0: return n;
        case '+': n++; continue;
        case '-': n--; continue;
        case '*': n <<= 1; break;
        default: n += 100; break;
        }
        n |= 1;
    }
}

#pragma switch speed
static unsigned char wide(int v)
{
    switch (v) {
    case -3: return 1; case -2: return 2; case -1: return 3; case 0: return 4;
    case 1: return 5; case 2: return 6; case 3: return 7; case 4: return 8;
    case 5: return 9; case 6: return 10; case 7: return 11; case 8: return 12;
    case 9: return 13; case 10: return 14; case 11: return 15; case 12: return 16;
    }
    return 0;
}

#pragma switch speed
static unsigned char wide_l(long v)
{
    switch (v) {
    case 0x10000L: return 1; case 0x10001L: return 2; case 0x10002L: return 3;
    case 0x10003L: return 4; case 0x10004L: return 5; case 0x10005L: return 6;
    case 0x10006L: return 7; case 0x10007L: return 8; case 0x10008L: return 9;
    case 0x10009L: return 10; case 0x1000AL: return 11;
    }
    return 0;
}

static unsigned char compound(unsigned char *x)
{
    switch (*x += 3) {
    case 3: return 1;
    case 4: *x = 0; return 2;
    case 255: return 3;
    case 2: return 4;
    }
    return 5;
}

static unsigned char read_port(void)
{
    reads++;
    return port;
}

static unsigned char first_bad(const int *v, unsigned char n)
{
    unsigned char i;
    for (i = 0; i < n; i++) {
        unsigned char j = 0;
        while (j < 3) {
            switch (v[i] + j) {
            case -1: return (unsigned char)(i * 16 + j);
            case 1000: return 0xEE;
            }
            j++;
        }
    }
    return 0xFF;
}

static const int vals1[] = { 5, 7, -3, 999 };
static const int vals2[] = { 5, 998, -3 };

int main(void)
{
    const unsigned char *p;
    unsigned char x, bad;
    int i;
    long l;
    static const unsigned char prog[] = { '+', '+', '*', 'x', '-', 0, '+' };

    p = prog;
    CHECK(1, decode(&p) == 104 && p == prog + 6);
    p = prog + 5;
    CHECK(2, decode(&p) == 0 && p == prog + 6);

    bad = 0;
    for (i = -6; i < 16; i++)
        if (wide(i) != (i >= -3 && i <= 12 ? i + 4 : 0)) bad++;
    CHECK(3, bad == 0);
    CHECK(4, wide((int)0x8000) == 0 && wide(0x7FFF) == 0 && wide(0x0100) == 0 && wide(-256) == 0);

    bad = 0;
    for (l = 0xFFFDL; l < 0x1000DL; l++)
        if (wide_l(l) != (l >= 0x10000L && l <= 0x1000AL ? (unsigned char)(l - 0xFFFFL) : 0)) bad++;
    CHECK(5, bad == 0);
    CHECK(6, wide_l(0x1L) == 0 && wide_l(0x20000L) == 0 && wide_l(-0x10000L) == 0);

    x = 0; CHECK(7, compound(&x) == 1 && x == 3);
    x = 1; CHECK(8, compound(&x) == 2 && x == 0);
    x = 252; CHECK(9, compound(&x) == 3 && x == 255);
    x = 255; CHECK(10, compound(&x) == 4 && x == 2);
    x = 7; CHECK(11, compound(&x) == 5 && x == 10);

    port = 0x42; reads = 0; bad = 0;
    switch (read_port()) {
    case 0x41: bad = 1; break;
    case 0x42: bad = 2; break;
    case 0x43: bad = 3; break;
    }
    CHECK(12, bad == 2 && reads == 1);

    CHECK(13, first_bad(vals1, 4) == 0x22);
    CHECK(14, first_bad(vals1, 2) == 0xFF);
    CHECK(15, first_bad(vals2, 3) == 0xEE);
    CHECK(16, first_bad(vals2 + 2, 1) == 0x02);

    e2e_finish();
    return 0;
}
