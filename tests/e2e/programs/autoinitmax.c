/* e2e: runs=always families=qel14,qel14e an automatic array with an
   initialiser as large as one data bank holds (80 bytes), copied by a loop
   from its static image on each of two calls */
#include "e2e.h"

#define N 80

static unsigned int sum(void)
{
    unsigned char a[N] = {1, 2, 3};
    unsigned int s = 0;
    unsigned char k;
    a[N - 1] += 9;
    for (k = 0; k < N; ++k) s += a[k] + k;
    a[0] = 0;
    return s;
}

int main(void)
{
    CHECK(1, sum() == 15 + N * (N - 1) / 2);
    CHECK(2, sum() == 15 + N * (N - 1) / 2);
    e2e_finish();
    return 0;
}
