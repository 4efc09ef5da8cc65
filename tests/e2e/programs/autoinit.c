/* e2e: runs=always families=qel14,qel14e automatic arrays with an
   initialiser, copied from their static image on every entry: char, int,
   long and float arrays, a string shorter than its array (the rest zero), an
   array of structures, const, volatile, two-dimensional and pointer arrays,
   arrays in functions called again after their copy was changed, and one
   long enough to be copied by a loop (autoinit12.c: the Qel12 chips) */
#include "e2e.h"

struct pt { unsigned char x; int y; };

volatile unsigned char i1 = 1;
volatile unsigned char calls;

/* The copy is made afresh on each call: the first call changes it. */
static unsigned char fresh(void)
{
    unsigned char t[5] = {10, 20, 30, 40, 50};
    unsigned char r = t[0] + t[4];
    t[0] = 99;
    t[4] = 1;
    ++calls;
    return r;
}

static int sumsmall(void)
{
    int w[2] = {300, -1};
    int r = w[0] + w[1];
    w[1] = 7;
    return r;
}

#define BIG 24

static unsigned char big(void)
{
    /* longer than the byte-by-byte copies */
    unsigned char a[BIG] = {1, 2, 3};
    unsigned char s = 0;
    unsigned char k;
    a[BIG - 1] += 9;
    for (k = 0; k < BIG; ++k) s += a[k];
    a[0] = 0;
    return s;
}

int main(void)
{
    char loc[6] = "hey";
    unsigned char b[4] = {1, 2, 3, 4};
    int w[2] = {300, -1};
    long l[2] = {0x12345678L, -2L};
    float f[2] = {1.5f, -0.25f};
    struct pt arr2[2] = {{1, 2}, {3, 4}};
    const unsigned char kc[3] = {7, 8, 9};
    char two[2] = "a";
    unsigned char one[1] = {42};
    unsigned char three[3] = {5, 6, 7};
    volatile unsigned char v[3] = {1, 2, 3};
    unsigned char m[2][3] = {{1, 2, 3}, {4, 5, 6}};
    const char *ps[2] = {"ab", "cd"};
    char s7[7] = "abcdef";

    CHECK(1, loc[0] == 'h' && loc[1] == 'e' && loc[2] == 'y');
    CHECK(2, loc[3] == 0 && loc[4] == 0 && loc[i1 + 4] == 0);
    CHECK(3, b[0] == 1 && b[i1] == 2 && b[3] == 4);
    CHECK(4, w[0] == 300 && w[i1] == -1);
    CHECK(5, l[0] == 0x12345678L && l[i1] == -2L);
    CHECK(6, f[0] == 1.5f && f[i1] == -0.25f);
    CHECK(7, arr2[0].x == 1 && arr2[0].y == 2 && arr2[i1].x == 3 && arr2[i1].y == 4);
    CHECK(8, kc[0] == 7 && kc[i1] == 8 && kc[2] == 9);
    CHECK(9, two[0] == 'a' && two[i1] == 0);
    CHECK(10, one[0] == 42);
    CHECK(11, three[0] == 5 && three[i1] == 6 && three[2] == 7);
    CHECK(12, v[0] == 1 && v[i1] == 2 && v[2] == 3);
    CHECK(13, m[1][2] == 6 && m[i1][0] == 4 && m[0][i1] == 2);
    CHECK(14, ps[i1][1] == 'd' && ps[0][0] == 'a');
    CHECK(15, s7[5] == 'f' && s7[6] == 0 && s7[i1] == 'b');

    CHECK(20, fresh() == 60);
    CHECK(21, fresh() == 60);
    CHECK(22, calls == 2);
    CHECK(23, sumsmall() == 299);
    CHECK(24, sumsmall() == 299);
    CHECK(25, big() == 15);
    CHECK(26, big() == 15);
    e2e_finish();
    return 0;
}
