/* e2e: runs=always
   arrays in different banks indexed by remainders (a call each on Qel12)
   and combined in one expression: sums, products, a change in place, a
   pointer chosen at run time, a condition over two such reads */
#include "e2e.h"
unsigned char a[5] = {1, 2, 3, 4, 5};
unsigned char b[5] = {10, 20, 30, 40, 50};
int c[3] = {-100, 200, -300};
volatile unsigned char i7 = 7, i8 = 8, i4 = 4;
int main(void)
{
    unsigned char r;
    int w;
    unsigned char *p;
    r = a[i7 % 5] + b[i8 % 5];          /* 3 + 40 */
    CHECK(1, r == 43);
    a[i4 % 5] = b[i7 % 5] * a[i8 % 3];  /* a[4] = 30 * 3 */
    CHECK(2, a[4] == 90);
    w = c[i7 % 3] * b[i4 % 5];          /* 200 * 50 */
    CHECK(3, w == 10000);
    c[i8 % 3] -= a[i7 % 5] * c[i4 % 3]; /* c[2] -= 3 * 200 */
    CHECK(4, c[2] == -900);
    b[i7 % 5] += a[i8 % 5] / a[i7 % 5]; /* b[2] += 4 / 3 */
    CHECK(5, b[2] == 31);
    p = (i7 & 1) ? a : b;
    r = p[i8 % 5] - b[i4 % 5];          /* a[3] - b[4] = 4 - 50 */
    CHECK(6, r == 210);
    if (a[i7 % 5] < b[i7 % 5] && c[i7 % 3] > a[i8 % 5])
        r = 1;
    else
        r = 2;
    CHECK(7, r == 1);
    e2e_finish();
    return 0;
}
