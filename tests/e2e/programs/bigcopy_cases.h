/* Shared by bigcopy.c and bigcopy13.c: structures of more than 255 bytes
   (in the linear memory of Qel14E) copied whole by name, through pointers,
   at an index worked out at run time, and from program memory (by name
   and through a pointer that may reach either memory). */
#include "e2e.h"

#define N 300
struct big {
    unsigned char a[N];
    int n;
};
struct big x, y;
#ifdef _QL14EF32
struct big arr[2];
#endif
struct big *volatile px = &x, *volatile py = &y;
volatile unsigned char one = 1;
/* Reaches program memory or data memory. */
const struct big *volatile kp;
/* 300 bytes: ten rows of thirty, each row r counting from 10 r. */
#define R(r) r##0, r##1, r##2, r##3, r##4, r##5, r##6, r##7, r##8, r##9
#define ROW(r) R(r), R(r), R(r)
const struct big kbig = {{ROW(1), ROW(2), ROW(3), ROW(4), ROW(5), ROW(6), ROW(7), ROW(8), ROW(9), ROW(10)}, -3};

static void fill(struct big *b, unsigned char k)
{
    unsigned int i;
    for (i = 0; i < N; i++) b->a[i] = (unsigned char)(i + k);
    b->n = 1000 + k;
}

static unsigned char same(const struct big *b, unsigned char k)
{
    unsigned int i;
    for (i = 0; i < N; i++)
        if (b->a[i] != (unsigned char)(i + k)) return 0;
    return b->n == 1000 + k;
}

static void bigcopy_checks(void)
{
    fill(&x, 5);
    y = x;
    CHECK(1, same(&y, 5));
    fill(&x, 6);
    *py = *px;
    CHECK(2, same(&y, 6));
#ifdef _QL14EF32
    arr[one] = x;
    CHECK(3, same(&arr[1], 6));
    fill(&arr[one], 7);
    y = arr[one];
    CHECK(4, same(&y, 7));
#else
    (&x)[one - 1] = y;
    CHECK(3, same(&x, 6));
#endif
    y = kbig;
    CHECK(5, y.a[0] == 10 && y.a[12] == 12 && y.a[150] == 60 && y.a[299] == 109 && y.n == -3);
    fill(&x, 4);
    kp = &kbig;
    x = *kp;
    CHECK(6, x.a[29] == 19 && x.a[30] == 20 && x.a[298] == 108 && x.n == -3);
    fill(&x, 3);
    kp = one ? &x : &kbig;
    y = *kp;
    CHECK(7, same(&y, 3));
}
