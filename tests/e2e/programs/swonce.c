/* e2e: swonce: the controlling value of a switch is evaluated once whatever
   the strategy: a stepped pointer to long, a post-incremented int, a
   volatile read and a call
   e2e: runs=always */
#include "e2e.h"

static volatile unsigned int vreg;
static unsigned char calls;
static int counted(int v) { calls++; return v; }

#pragma switch speed
static unsigned char by_ptr(const long **pp)
{
    switch (*(*pp)++) {
    case 100000L: return 1; case 100001L: return 2; case 100002L: return 3;
    case 100003L: return 4; case 100004L: return 5; case 100005L: return 6;
    case 100006L: return 7; case 100007L: return 8;
    }
    return 0;
}

#pragma switch space
static unsigned char by_inc(int *v)
{
    switch ((*v)++) {
    case -300: return 1; case -20: return 2; case 0: return 3; case 7: return 4;
    case 90: return 5; case 512: return 6; case 4000: return 7; case 32767: return 8;
    }
    return 0;
}

#pragma switch direct
static unsigned char by_vol(void)
{
    switch (vreg) {
    case 0x100: return 1; case 0x101: return 2; case 0x102: return 3; case 0x103: return 4;
    case 0x104: return 5; case 0x105: return 6; case 0x106: return 7; case 0x107: return 8;
    case 0x108: return 9; case 0x109: return 10;
    }
    return 0;
}

#pragma switch simple
static unsigned char by_call(int v)
{
    switch (counted(v)) {
    case -1: return 1; case 1: return 2; case 256: return 3; case -256: return 4;
    }
    return 0;
}

int main(void)
{
    static const long vals[] = { 100003L, 99999L, 100007L, 100000L, 100008L };
    const long *p = vals;
    int v;
    unsigned char r = 0, i;

    for (i = 0; i < 5; i++)
        r = (unsigned char)(r * 3 + by_ptr(&p));
    CHECK(1, p == vals + 5 && r == (unsigned char)((((4 * 3 + 0) * 3 + 8) * 3 + 1) * 3 + 0));

    v = -300; CHECK(2, by_inc(&v) == 1 && v == -299);
    v = 32767; CHECK(3, by_inc(&v) == 8 && v == (int)0x8000);
    v = 6; CHECK(4, by_inc(&v) == 0 && v == 7 && by_inc(&v) == 4 && v == 8);

    vreg = 0x105; CHECK(5, by_vol() == 6);
    vreg = 0x005; CHECK(6, by_vol() == 0);
    vreg = 0x10A; CHECK(7, by_vol() == 0);

    calls = 0;
    CHECK(8, by_call(256) == 3 && by_call(0) == 0 && by_call(-256) == 4 && calls == 3);

    e2e_finish();
    return 0;
}
