/* e2e: runs=always
   control flow: the conditional operator with operands of mixed types,
   && and || whose operands have side effects, switch on 8-, 16- and 32-bit
   values (sparse, dense, default in the middle, fall-through), nested loops
   with break and continue, goto out of two loops, early returns */
#include "e2e.h"

volatile unsigned char calls;
volatile signed char neg = -3;
volatile unsigned char big = 250;
volatile int wneg = -300;
volatile unsigned int wbig = 60000u;

static unsigned char touch(unsigned char r)
{
    calls++;
    return r;
}

static unsigned char kind8(unsigned char c)
{
    switch (c) {
    case 0: return 1;
    case 1:
    case 2: return 2;
    default: return 9;
    case 200: return 3;
    case 255: return 4;
    }
}

static unsigned char kind16(int v)
{
    switch (v) {
    case -1000: return 1;
    case -1: return 2;
    case 0: return 3;
    default: break;
    case 255: return 4;
    case 256: return 5;
    case 0x7FFF: return 6;
    }
    return 0;
}

static unsigned char kind32(long v)
{
    unsigned char r = 0;
    switch (v) {
    case 0x10000L: r = 1; break;
    case -0x10000L: r = 2; break;
    case 1: r = 3;          /* falls through */
    case 2: r += 10; break;
    case 0x7FFFFFFFL: r = 5; break;
    default: r = 99;
    }
    return r;
}

static unsigned char dense(unsigned char c)
{
    switch (c) {
    case 10: return 'a';
    case 11: return 'b';
    case 12: return 'c';
    case 13: return 'd';
    case 14: return 'e';
    case 15: return 'f';
    case 16: return 'g';
    case 17: return 'h';
    default: return '?';
    }
}

static signed char sign_of(int v)
{
    if (v < 0)
        return -1;
    if (v == 0)
        return 0;
    return 1;
}

int main(void)
{
    unsigned char i, j, n;
    int w;
    long l;

    /* ?: with mixed types */
    w = big > 100 ? neg : big;            /* int result, -3 */
    CHECK(1, w == -3);
    w = (neg < 0) ? wbig : neg;           /* unsigned result */
    CHECK(2, (unsigned)w == 60000u);
    l = neg < 0 ? wneg : 70000L;          /* long result -300 */
    CHECK(3, l == -300L);
    l = wbig > 0 ? wbig : -1L;            /* long: 60000 stays positive */
    CHECK(4, l == 60000L);
    CHECK(5, (neg < 0 ? 1u : -1) == 1u);
    CHECK(6, (big ? neg : 0u) > 100u);    /* -3 converted to unsigned */

    /* && and || with side effects */
    calls = 0;
    n = touch(0) && touch(1);
    CHECK(7, n == 0 && calls == 1);
    n = touch(1) || touch(1);
    CHECK(8, n == 1 && calls == 2);
    n = touch(1) && touch(2) && touch(0) && touch(3);
    CHECK(9, n == 0 && calls == 5);
    n = (touch(0) || touch(0)) ? 7 : touch(8);
    CHECK(10, n == 8 && calls == 8);
    i = 0;
    if (neg < 0 && ++i && i++ == 1 && big-- == 250)
        i += 10;
    CHECK(11, i == 12 && big == 249);
    big = 250;

    /* switch on several widths */
    CHECK(12, kind8(0) == 1 && kind8(2) == 2 && kind8(200) == 3 && kind8(255) == 4 && kind8(3) == 9);
    CHECK(13, kind16(-1000) == 1 && kind16(-1) == 2 && kind16(0) == 3 && kind16(255) == 4);
    CHECK(14, kind16(256) == 5 && kind16(0x7FFF) == 6 && kind16(-32768) == 0 && kind16(1) == 0);
    CHECK(15, kind32(0x10000L) == 1 && kind32(-0x10000L) == 2 && kind32(1) == 13 && kind32(2) == 10);
    CHECK(16, kind32(0x7FFFFFFFL) == 5 && kind32(0) == 99 && kind32(0x10001L) == 99);
    CHECK(17, dense(10) == 'a' && dense(17) == 'h' && dense(13) == 'd' && dense(9) == '?' && dense(18) == '?');

    /* nested loops with break and continue */
    n = 0;
    for (i = 0; i < 10; i++) {
        if (i == 7)
            break;
        for (j = 0; j < 10; j++) {
            if (j & 1)
                continue;
            if (j > i)
                break;
            n++;
        }
    }
    CHECK(18, n == 16);   /* i=0..6: 1,1,2,2,3,3,4 */

    /* do-while that runs once, goto out of nested loops */
    n = 0;
    do {
        n++;
    } while (n > 5);
    CHECK(19, n == 1);
    w = 0;
    for (i = 0; i < 5; i++)
        for (j = 0; j < 5; j++) {
            w += i * j;
            if (w > 20)
                goto done;
        }
done:
    CHECK(20, i == 2 && j == 3 && w == 22);

    CHECK(21, sign_of(wneg) == -1 && sign_of(0) == 0 && sign_of(wbig) == -1 && sign_of(5) == 1);
    e2e_finish();
    return 0;
}
