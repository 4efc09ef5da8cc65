/* e2e: runs=always families=qel12 automatic arrays with an initialiser in
   the small data memory of a Qel12 chip: a string shorter than its array,
   int and structure arrays, a const array copied from program memory, and
   one in a function called twice (its copy is made again on each entry) */
#include "e2e.h"

struct pt { unsigned char x; int y; };

volatile unsigned char i1 = 1;

static unsigned char fresh(void)
{
    unsigned char t[3] = {10, 20, 30};
    unsigned char r = t[0] + t[2];
    t[0] = 99;
    return r;
}

int main(void)
{
    char loc[4] = "hi";
    int w[2] = {300, -1};
    struct pt p[1] = {{3, 4}};
    const unsigned char kc[3] = {7, 8, 9};

    CHECK(1, loc[0] == 'h' && loc[i1] == 'i' && loc[2] == 0 && loc[i1 + 2] == 0);
    CHECK(2, w[0] == 300 && w[i1] == -1);
    CHECK(3, p[0].x == 3 && p[0].y == 4);
    CHECK(4, kc[0] == 7 && kc[i1] == 8 && kc[2] == 9);
    CHECK(5, fresh() == 40);
    CHECK(6, fresh() == 40);
    e2e_finish();
    return 0;
}
