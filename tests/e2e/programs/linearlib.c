/* e2e: runs=always families=qel14e (arrays of 300 and 400 bytes, which only
   the linear memory of Qel14E holds) the C library over objects larger
   than a bank: qsort and bsearch of 100 longs, memset of 300 bytes,
   memmove overlapping both ways over 280 bytes, memcpy and memcmp across
   the banks */
#include <stdlib.h>
#include <string.h>
#include "e2e.h"

static long arr[100];
static unsigned char raw[300];

static int cmpl(const void *a, const void *b)
{
    long x = *(const long *)a, y = *(const long *)b;
    return x < y ? -1 : x > y;
}

int main(void)
{
    unsigned int i;
    unsigned char ok = 1;
    long key;
    for (i = 0; i < 100; ++i)
        arr[i] = (long)((i * 37u) % 100u) * 100000L - 5000000L;
    qsort(arr, 100, sizeof arr[0], cmpl);
    for (i = 1; i < 100; ++i)
        if (arr[i - 1] >= arr[i])
            ok = 0;
    CHECK(1, ok && arr[0] == -5000000L && arr[99] == 4900000L);
    key = 1200000L;
    CHECK(2, bsearch(&key, arr, 100, sizeof arr[0], cmpl) == &arr[62]);
    memset(raw, 0xA5, sizeof raw);
    CHECK(3, raw[0] == 0xA5 && raw[299] == 0xA5);
    for (i = 0; i < 300; ++i)
        raw[i] = (unsigned char)i;
    memmove(raw + 10, raw, 280);
    CHECK(4, raw[10] == 0 && raw[289] == (unsigned char)279 && raw[9] == 9 && raw[290] == (unsigned char)290);
    memmove(raw, raw + 20, 280);
    CHECK(5, raw[0] == 10 && raw[269] == (unsigned char)279 && raw[279] == (unsigned char)299);
    memcpy(raw + 150, arr, 40);
    CHECK(6, memcmp(raw + 150, arr, 40) == 0 && memcmp(raw, raw + 1, 290) != 0);
    e2e_finish();
    return 0;
}
