/* e2e: runs=always families=qel14,qel14e an integer updated by a float
   (x += f, -=, *=, /=) works in the float's type and converts the result
   back, truncated toward zero: 3 * 2.5 is 7, not 3 * 2; on every integer
   size and sign, through a pointer, an index with a side effect and a
   bit-field (the float routines outgrow a Qel12 chip) */
#include "e2e.h"

volatile float vf = 2.5f;
volatile double vd = 2.5;
unsigned char uc;
signed char sc;
int i;
unsigned int u;
long l;
unsigned long ul;
struct {
    unsigned char lo : 4;
    unsigned char hi : 4;
} bf;
int arr[3] = {1, 2, 3};
unsigned char ua[2] = {3, 4};
unsigned char k;
int *p = arr;

int main(void)
{
    uc = 7;
    uc /= vf;
    CHECK(1, uc == 2);
    uc = 3;
    uc *= vf;
    CHECK(2, uc == 7);
    uc += vf;
    CHECK(3, uc == 9);
    uc -= vf;
    CHECK(4, uc == 6);
    sc = -3;
    sc *= vf;
    CHECK(5, sc == -7);
    i = -3;
    i += vf;
    CHECK(6, i == 0);
    u = 7;
    u /= vf;
    CHECK(7, u == 2);
    l = 5;
    l *= vf;
    CHECK(8, l == 12);
    ul = 5;
    ul += vf;
    CHECK(9, ul == 7);
    i = 1000;
    i -= vd;
    CHECK(10, i == 997);
    bf.lo = 3;
    bf.hi = 2;
    bf.lo *= vf;
    CHECK(11, bf.lo == 7 && bf.hi == 2);
    *p *= vf;
    CHECK(12, arr[0] == 2);
    p[1] -= vf;
    CHECK(13, arr[1] == 0);
    *p++ += vf;
    CHECK(14, p == &arr[1] && arr[0] == 4);
    k = 0;
    ua[k++] *= vf;
    CHECK(15, k == 1 && ua[0] == 7 && ua[1] == 4);
    e2e_finish();
    return 0;
}
