/* e2e: runs=always statements over the integer types that random statements
   showed worked out wrongly: a volatile element stepped after its value is
   read, whose index steps a variable behind the statement too (the store
   went into the element that the stepped index names) */
#include "e2e.h"

unsigned char iu;
signed char is = -64;
unsigned int iw = 6;
signed char sc;
int si;
short long sx;
volatile signed char vb[2] = {11, 37};
volatile int vw[2] = {1000, -5};
struct S { short long msx; signed char msc; long msl; signed char bsc[2]; };
volatile struct S vs = {-65, -127, 3L, {11, 37}};

int main(void)
{
    sc = vb[iu++]++;
    CHECK(1, sc == 11 && vb[0] == 12 && vb[1] == 37 && iu == 1);
    si = vw[(iw++) & 1]--;
    CHECK(2, si == 1000 && vw[0] == 999 && vw[1] == -5 && iw == 7);
    sx = iu ? vs.bsc[(is++) & 1]++ : 5;
    CHECK(3, sx == 11 && vs.bsc[0] == 12 && vs.bsc[1] == 37 && is == -63);
    sx = vb[(--iu) & 1]-- + vb[(iw++) & 1]++;
    CHECK(4, sx == 49 && vb[0] == 11 && vb[1] == 38 && iu == 0 && iw == 8);
    e2e_finish();
    return 0;
}
