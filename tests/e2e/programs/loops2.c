/* e2e: runs=always
   continue in a do-while goes to the test; break out of do-while and
   while (1); returns from inside a loop; gotos forward and backward;
   loops counting down through zero, unsigned and signed */
#include "e2e.h"

volatile unsigned char lim = 10;

static unsigned char find(const unsigned char *a, unsigned char n, unsigned char want)
{
    unsigned char i;
    for (i = 0; i < n; i++)
        if (a[i] == want)
            return i;
    return 255;
}

static long classify(int v)
{
    if (v < -100)
        goto low;
    if (v > 100)
        goto high;
    return v;
low:
    return -1000L;
high:
    return 1000L;
}

int main(void)
{
    unsigned char i, n, j;
    static const unsigned char tab[5] = {4, 8, 15, 16, 23};
    unsigned int w;

    /* continue in a do-while goes to the test */
    i = 0;
    n = 0;
    do {
        i++;
        if (i & 1)
            continue;
        n += i;
    } while (i < lim);
    CHECK(1, i == 10 && n == 30);
    /* break out of a do-while and out of a while (1) */
    i = 0;
    do {
        if (++i == 4)
            break;
    } while (1);
    CHECK(2, i == 4);
    w = 0;
    while (1) {
        w += 3;
        if (w > 1000)
            break;
    }
    CHECK(3, w == 1002);
    /* early returns from a loop */
    CHECK(4, find(tab, 5, 15) == 2 && find(tab, 5, 4) == 0 && find(tab, 5, 99) == 255);
    CHECK(5, classify(-101) == -1000L && classify(101) == 1000L && classify(-100) == -100L);
    /* a backward goto as a loop, nested with for */
    n = 0;
    j = 0;
again:
    for (i = 0; i < 3; i++)
        n++;
    if (++j < 4)
        goto again;
    CHECK(6, n == 12 && j == 4);
    /* counting down with unsigned wrap and a signed loop variable */
    n = 0;
    for (i = 5; i != 255; i--)
        n++;
    CHECK(7, n == 6);
    {
        signed char k;
        n = 0;
        for (k = 3; k >= -3; k--)
            n++;
        CHECK(8, n == 7 && k == -4);
    }
    e2e_finish();
    return 0;
}
