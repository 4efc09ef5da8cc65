/* e2e: switch: dense, sparse, fall-through, default, wide selectors
   e2e: runs=always */
#include "e2e.h"

volatile unsigned char k3 = 3, k9 = 9, k200 = 200;
volatile long big = 70000L;

static unsigned char dense(unsigned char k)
{
    switch (k) {
    case 0: return 10;
    case 1: return 11;
    case 2: return 12;
    case 3: return 13;
    case 4: return 14;
    case 5: return 15;
    case 6: return 16;
    case 7: return 17;
    default: return 99;
    }
}

static int sparse(int k)
{
    switch (k) {
    case -500: return 1;
    case 3: return 2;
    case 1000: return 3;
    case 30000: return 4;
    }
    return 0;
}

static unsigned char fall(unsigned char k)
{
    unsigned char r = 0;
    switch (k) {
    case 1:
        r += 1;
    case 2:
        r += 2;
        break;
    case 3:
        r += 3;
    default:
        r += 10;
    }
    return r;
}

static unsigned char wide(long k)
{
    switch (k) {
    case 70000L: return 1;
    case -70000L: return 2;
    case 65536L: return 3;
    default: return 0;
    }
}

int main(void)
{
    unsigned char i;
    unsigned int s;

    CHECK(1, dense(k3) == 13 && dense(0) == 10 && dense(7) == 17 && dense(8) == 99 && dense(k200) == 99);
    CHECK(2, sparse(-500) == 1 && sparse(k3) == 2 && sparse(1000) == 3 && sparse(30000) == 4 && sparse(4) == 0);
    CHECK(3, fall(1) == 3 && fall(2) == 2 && fall(k3) == 13 && fall(k9) == 10);
    CHECK(4, wide(big) == 1 && wide(-big) == 2 && wide(65536L) == 3 && wide(4464L) == 0);
    s = 0;
    for (i = 0; i < 10; i++) {
        switch (i & 3) {
        case 0:
            continue;
        case 1:
            s += 1;
            break;
        default:
            s += 10;
        }
        s += 100;
    }
    /* i & 3 over 0..9: 0,1,2,3,0,1,2,3,0,1: three 1s, four 2s/3s */
    CHECK(5, s == 3 * 101 + 4 * 110);
    switch (k9) {
    }
    switch (k9)
    default:
        s = 1;
    CHECK(6, s == 1);
    e2e_finish();
    return 0;
}
