/* e2e: runs=always 24-bit accumulators and narrowed long values: a long
   shifted and narrowed to a short long, an int or a byte as one operand of
   an operation whose other operand is worked out after it (on Qel12 the
   narrowed value stays in the four btemp bytes of the long, which the other
   operand's temporary must not overlap), short longs computed through a
   const table of function pointers taking a short long and a long, walked
   and changed through a short long pointer, and switches on a signed char
   (negative cases) and on a bit-field */
#include "e2e.h"

struct st {
    unsigned char mode : 3;
    unsigned char on : 1;
};

static struct st sv;

static unsigned char sc_case(signed char c)
{
    switch (c) {
    case -128: return 1;
    case -1: return 2;
    case 0: return 3;
    case 127: return 4;
    case -2: return 5;
    }
    return 0;
}

static unsigned char bf_case(struct st *p)
{
    switch (p->mode) {
    case 0: return 10;
    case 3: return 13;
    case 7: return 17;
    default: return 99;
    }
}

typedef short long (*acc_fn)(short long, long);
static short long addl(short long a, long b) { return a + (short long)b; }

static short long subl(short long a, long b) { return a - (short long)(b >> 1); }

static const acc_fn fns[2] = {addl, subl};
static short long tab[5];
static short long *sp;

static short long f2(short long a, long b) { return a - (short long)(b >> 1); }

static int f3(int a, long b) { return a - (int)(b >> 1); }

static int f4(int a, short long b) { return a - (int)(b >> 1); }

static unsigned char f5(unsigned char a, long b) { return a - (unsigned char)(b >> 1); }

static int f6(int a, long b) { return (int)(b >> 1) - a; }

static short long f7(short long a, long b) { return a ^ (short long)(b << 1); }

static int f8(int a, long b, long c) { return a - (int)(b >> 1) - (int)(c >> 2); }

int main(void)
{
    unsigned char i;
    short long acc = 0;

    CHECK(1, sc_case(-128) == 1 && sc_case(-1) == 2 && sc_case(0) == 3 && sc_case(127) == 4 && sc_case(-2) == 5 && sc_case(1) == 0);
    sv.mode = 3; CHECK(2, bf_case(&sv) == 13);
    sv.mode = 7; CHECK(3, bf_case(&sv) == 17);
    sv.mode = 5; CHECK(4, bf_case(&sv) == 99);
    for (i = 0; i < 5; i++)
        tab[i] = fns[i & 1](i * 100000L, -70000L * i);
    CHECK(5, tab[0] == 0 && tab[1] == 135000L && tab[2] == 60000L && tab[3] == 405000L && tab[4] == 120000L);
    for (sp = tab + 4; sp > tab; sp--)
        acc += *sp - sp[-1];
    CHECK(6, acc == tab[4] - tab[0]);
    sp = &tab[2];
    *sp++ += 5;
    *--sp -= 10;
    CHECK(7, tab[2] == 59995L && sp == tab + 2);
    CHECK(8, (tab + 4) - sp == 2 && sp[1] == tab[3]);
    CHECK(11, f2(100000L, -70000L) == 135000L);
    CHECK(12, f3(1000, -70000L) == (int)(1000 + 35000L));
    CHECK(13, f4(1000, -70000L) == (int)(1000 + 35000L));
    CHECK(14, f5(10, 0x1234L) == (unsigned char)(10 - 0x1A));
    CHECK(15, f6(1000, 70000L) == (int)(35000L - 1000));
    CHECK(16, f7(0x123456L, 0x10101L) == (0x123456L ^ 0x20202L));
    CHECK(17, f8(1000, -10000L, 400000L) == (int)(1000 + 5000L - 100000L));
    e2e_finish();
    return 0;
}
