/* e2e: runs=always
   code the optimiser finds unreachable or constant but for a goto: a
   label inside if (0) and while (0) reached from outside, a goto into a
   case of a switch on a known value, continue and break in do-while (0),
   a loop whose every way out is a return from a switch, a loop built of
   gotos, and a loop test that is constant only on its first passes */
#include "e2e.h"

volatile unsigned char v0 = 0, v1 = 1, v3 = 3;
unsigned char hits;

static unsigned char intodead(unsigned char a)
{
    unsigned char x = 10;
    if (a == 7)
        goto inside;
    if (0) {
    inside:
        x += 5;
        hits++;
    }
    while (0) {
    again:
        x *= 2;
    }
    if (x == 15 && a == 7) {
        a = 0;
        goto again;
    }
    return x;
}

static unsigned char constswitch(unsigned char a)
{
    unsigned char k = 2, r = 0;
    if (a > 100)
        goto two;
    switch (k) {
    case 1:
        r = 1;
        break;
    case 2:
        r = 2;
    two:
        r += 10;
        break;
    default:
        r = 99;
    }
    return r;
}

static unsigned char dowhile0(unsigned char a)
{
    unsigned char r = 0;
    do {
        r |= 1;
        if (a & 1)
            continue;
        r |= 2;
        if (a & 2)
            break;
        r |= 4;
    } while (0);
    return r;
}

static int allreturn(unsigned char a)
{
    unsigned char i;
    for (i = 0;; i++) {
        switch (i) {
        case 0:
            if (a == 0)
                return -1;
            continue;
        case 3:
            return i * 100 + a;
        default:
            if (i == a)
                return i;
        }
    }
}

static unsigned char loopback(unsigned char n)
{
    unsigned char s = 0, i = 0;
top:
    if (i >= n)
        goto done;
    s += i;
    i++;
    if (s > 20)
        goto done;
    goto top;
done:
    return (unsigned char)(s * 2u + i);
}

static unsigned char constloop(void)
{
    unsigned char i, s = 0, k = 4;
    for (i = 0; i < k; i++) {
        if (k != 4)
            s += 100;
        s += i;
        if (i == 2)
            k = 5;
    }
    return (unsigned char)(s + k * 16u);
}

void main(void)
{
    CHECK(1, intodead(v0) == 10 && hits == 0);
    CHECK(2, intodead(7) == 30 && hits == 1);
    CHECK(3, constswitch(v3) == 12 && constswitch(200) == 10);
    CHECK(4, dowhile0(v0) == 7 && dowhile0(v1) == 1 && dowhile0(2) == 3);
    CHECK(5, allreturn(v0) == -1 && allreturn(v1) == 1 && allreturn(2) == 2 && allreturn(9) == 309);
    CHECK(6, loopback(v3) == 6 + 3 && loopback(10) == 42 + 7 && loopback(v0) == 0);
    CHECK(7, constloop() == (unsigned char)(0 + 1 + 2 + 103 + 104 + 80));
    e2e_finish();
}
