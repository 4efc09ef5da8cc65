/* e2e: pages12: calls from one program page to functions on the others,
   direct and through a const table of pointers, each function long enough
   that they spread over every page, with switches and loops inside
   e2e: runs=always families=qel12 */
#include "e2e.h"

static unsigned int f0(unsigned char x)
{
    unsigned int r = 15520u;
    unsigned char i;
    for (i = 0; i < (x & 7); i++) {
        switch ((unsigned char)(x + i) % 5) {
        case 0: r += 160u; break;
        case 1: r ^= (unsigned int)x << 5; break;
        case 3: r = (r >> 1) + 66u; break;
        default: r -= i;
        }
    }
    if (r & 1) r += 66u * x; else r -= 160u;
    if (x > 66) r = (unsigned int)(r << 2) | (x & 3);
    return r;
}

static unsigned int f1(unsigned char x)
{
    unsigned int r = 17169u;
    unsigned char i;
    for (i = 0; i < (x & 7); i++) {
        switch ((unsigned char)(x + i) % 5) {
        case 0: r += 177u; break;
        case 1: r ^= (unsigned int)x << 0; break;
        case 3: r = (r >> 1) + 190u; break;
        default: r -= i;
        }
    }
    if (r & 1) r += 190u * x; else r -= 177u;
    if (x > 190) r = (unsigned int)(r << 2) | (x & 3);
    return r;
}

static unsigned int f2(unsigned char x)
{
    unsigned int r = 11640u;
    unsigned char i;
    for (i = 0; i < (x & 7); i++) {
        switch ((unsigned char)(x + i) % 5) {
        case 0: r += 120u; break;
        case 1: r ^= (unsigned int)x << 3; break;
        case 3: r = (r >> 1) + 199u; break;
        default: r -= i;
        }
    }
    if (r & 1) r += 199u * x; else r -= 120u;
    if (x > 199) r = (unsigned int)(r << 2) | (x & 3);
    return r;
}

static unsigned int f3(unsigned char x)
{
    unsigned int r = 16199u;
    unsigned char i;
    for (i = 0; i < (x & 7); i++) {
        switch ((unsigned char)(x + i) % 5) {
        case 0: r += 167u; break;
        case 1: r ^= (unsigned int)x << 2; break;
        case 3: r = (r >> 1) + 14u; break;
        default: r -= i;
        }
    }
    if (r & 1) r += 14u * x; else r -= 167u;
    if (x > 14) r = (unsigned int)(r << 2) | (x & 3);
    return r;
}

static unsigned int f4(unsigned char x)
{
    unsigned int r = 2813u;
    unsigned char i;
    for (i = 0; i < (x & 7); i++) {
        switch ((unsigned char)(x + i) % 5) {
        case 0: r += 29u; break;
        case 1: r ^= (unsigned int)x << 7; break;
        case 3: r = (r >> 1) + 96u; break;
        default: r -= i;
        }
    }
    if (r & 1) r += 96u * x; else r -= 29u;
    if (x > 96) r = (unsigned int)(r << 2) | (x & 3);
    return r;
}

static unsigned int f5(unsigned char x)
{
    unsigned int r = 6208u;
    unsigned char i;
    for (i = 0; i < (x & 7); i++) {
        switch ((unsigned char)(x + i) % 5) {
        case 0: r += 64u; break;
        case 1: r ^= (unsigned int)x << 1; break;
        case 3: r = (r >> 1) + 98u; break;
        default: r -= i;
        }
    }
    if (r & 1) r += 98u * x; else r -= 64u;
    if (x > 98) r = (unsigned int)(r << 2) | (x & 3);
    return r;
}

static unsigned int f6(unsigned char x)
{
    unsigned int r = 14259u;
    unsigned char i;
    for (i = 0; i < (x & 7); i++) {
        switch ((unsigned char)(x + i) % 5) {
        case 0: r += 147u; break;
        case 1: r ^= (unsigned int)x << 0; break;
        case 3: r = (r >> 1) + 64u; break;
        default: r -= i;
        }
    }
    if (r & 1) r += 64u * x; else r -= 147u;
    if (x > 64) r = (unsigned int)(r << 2) | (x & 3);
    return r;
}

static unsigned int (*const table[7])(unsigned char) = { f0, f1, f2, f3, f4, f5, f6 };

int main(void)
{
    unsigned char i, bad = 0;
    static const unsigned char xs[7] = { 110, 208, 143, 93, 199, 81, 36 };
    static const unsigned int want[7] = { 54758u, 30148u, 2568u, 39125u, 64911u, 6306u, 7029u };
    CHECK(1, f0(xs[0]) == want[0]);
    CHECK(2, f1(xs[1]) == want[1]);
    CHECK(3, f2(xs[2]) == want[2]);
    CHECK(4, f3(xs[3]) == want[3]);
    CHECK(5, f4(xs[4]) == want[4]);
    CHECK(6, f5(xs[5]) == want[5]);
    CHECK(7, f6(xs[6]) == want[6]);
    for (i = 0; i < 7; i++)
        if (table[i](xs[i]) != want[i]) bad = i + 1;
    CHECK(8, bad == 0);
    e2e_finish();
    return 0;
}
