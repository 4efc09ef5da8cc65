/* e2e: duff: case labels inside a loop body (an unrolled copy), a switch
   with only a default, one with no labels, a constant controlling value,
   and a case reached by goto from another case
   e2e: runs=always */
#include "e2e.h"

static void copy(unsigned char *to, const unsigned char *from, unsigned char count)
{
    unsigned char n = (unsigned char)((count + 3) / 4);
    if (count == 0)
        return;
    switch (count % 4) {
    case 0: do { *to++ = *from++;
    case 3:      *to++ = *from++;
    case 2:      *to++ = *from++;
    case 1:      *to++ = *from++;
            } while (--n > 0);
    }
}

static unsigned char hits;

static unsigned char only_default(unsigned char v)
{
    switch (v) {
    default:
        hits++;
    }
    switch (v++) {
    }
    return v;
}

static unsigned char jumpy(unsigned char v)
{
    unsigned char r = 0;
    switch (v) {
    case 1:
        r = 10;
        goto two;
    case 5:
        if (r == 0) {
    case 6:
            r += 60;
        }
        break;
    case 2:
    two:
        r += 2;
        break;
    }
    return r;
}

int main(void)
{
    static const unsigned char src[11] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    unsigned char dst[12], c, i, bad = 0;

    for (c = 0; c <= 11; c++) {
        for (i = 0; i < 12; i++)
            dst[i] = 0xEE;
        copy(dst, src, c);
        for (i = 0; i < 12; i++)
            if (dst[i] != (i < c ? src[i] : 0xEE))
                bad++;
    }
    CHECK(1, bad == 0);

    hits = 0;
    CHECK(2, only_default(7) == 8 && hits == 1);
    CHECK(3, only_default(255) == 0 && hits == 2);

    CHECK(4, jumpy(1) == 12);
    CHECK(5, jumpy(2) == 2);
    CHECK(6, jumpy(5) == 60);
    CHECK(7, jumpy(6) == 60);
    CHECK(8, jumpy(7) == 0);

    switch (3) {
    case 2: bad = 20; break;
    case 3: bad = 30; break;
    }
    CHECK(9, bad == 30);

    e2e_finish();
    return 0;
}
