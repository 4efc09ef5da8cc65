/* e2e: gointo: jumps into the middle of loop bodies from outside (the
   counter set beforehand), so a loop the optimiser reshapes must still
   count from the value the jump brings; break, continue and goto out of
   switches nested two deep in a loop
   e2e: runs=always */
#include "e2e.h"

static unsigned char buf[8];

static unsigned char resume(unsigned char start, unsigned char n)
{
    unsigned char i, k = 0;
    i = start;
    if (start != 0)
        goto mid;
    for (i = 0; i < n; i++) {
        k += 1;
mid:
        k += 16;
    }
    return (unsigned char)(k + i);
}

static unsigned int fillfrom(unsigned char from)
{
    unsigned char i;
    unsigned int s = 0;
    i = from;
    goto body;
    while (i != 0) {
        i--;
body:
        buf[i & 7] = i;
        s += i;
    }
    return s;
}

static unsigned char dw(unsigned char n)
{
    unsigned char c = 0;
    if (n > 3)
        goto in;
    do {
        c += 2;
in:
        c++;
    } while (--n);
    return c;
}

static unsigned char walk(const unsigned char *p, unsigned char n)
{
    unsigned char i, acc = 0;
    for (i = 0; i < n; i++) {
        switch (p[i] >> 4) {
        case 1:
            switch (p[i] & 15) {
            case 0: acc += 1; break;
            case 15: continue;
            default: acc += 2;
            }
            acc += 10;
            break;
        case 2:
            if (p[i] == 0x2F) goto out;
            continue;
        default:
            switch (p[i]) {
            case 0xFF: acc += 100; break;
            }
            break;
        }
        acc += 1;
    }
out:
    return (unsigned char)(acc + i);
}
static const unsigned char d[] = { 0x10, 0x1F, 0x13, 0x21, 0xFF, 0x00, 0x2F, 0x10 };
int main(void)
{
    CHECK(1, resume(0, 3) == 3 * 17 + 3);
    CHECK(2, resume(2, 5) == 16 + 2 * 17 + 5);
    CHECK(3, resume(7, 5) == 16 + 8);
    CHECK(4, fillfrom(5) == 15 && buf[5] == 5 && buf[0] == 0);
    CHECK(5, fillfrom(0) == 0);
    CHECK(6, dw(2) == 6 && dw(5) == 1 + 4 * 3 && dw(1) == 3);
    CHECK(7, walk(d, 8) == (11 + 1) + (12 + 1) + (100 + 1) + 1 + 6);
    CHECK(8, walk(d, 3) == (11 + 1) + (12 + 1) + 3);

    e2e_finish();
    return 0;
}
