/* e2e: loops: for, while, do, break, continue, goto, nesting
   e2e: runs=always */
#include "e2e.h"

volatile unsigned char ten = 10;
volatile unsigned int big = 1000;

int main(void)
{
    unsigned char i, j, n;
    unsigned int s;
    long l;

    s = 0;
    for (i = 0; i < ten; i++)
        s += i;
    CHECK(1, s == 45 && i == 10);
    s = 0;
    i = ten;
    while (i--)
        s += 2;
    CHECK(2, s == 20 && i == 255);
    s = 0;
    i = 0;
    do
        s++;
    while (++i < ten);
    CHECK(3, s == 10);
    n = 0;
    do
        n++;
    while (0);
    CHECK(4, n == 1);
    s = 0;
    for (i = 0; i < 100; i++) {
        if (i == 20)
            break;
        if (i & 1)
            continue;
        s += i;
    }
    CHECK(5, s == 90 && i == 20);
    s = 0;
    for (i = 0; i < 5; i++)
        for (j = i; j < 5; j++)
            s += j;
    CHECK(6, s == 40);
    s = 0;
    i = 0;
again:
    s += i;
    if (++i < ten)
        goto again;
    CHECK(7, s == 45);
    l = 0;
    for (s = 0; s < big; s++)
        l += s;
    CHECK(8, l == 499500L);
    n = 0;
    for (;;) {
        if (++n == 200)
            break;
    }
    CHECK(9, n == 200);
    s = 1;
    for (i = 0; i < 16; i++)
        s <<= 1;
    CHECK(10, s == 0);
    n = 0;
    for (i = 250; i != 4; i++)
        n++;
    CHECK(11, n == 10);
    e2e_finish();
    return 0;
}
