/* e2e: runs=always pointers the library's searches give back, null when
   they find nothing, compared with 0 and with the objects they find (a null
   pointer widened from one byte to two stays null) */
#include <stdlib.h>
#include <string.h>
#include "e2e.h"

int nums[3] = {3, 1, 2};
int key = 1;
bank1 unsigned char r1[3] = {4, 5, 6};
bank3 unsigned char r3[3] = {7, 8, 9};

static int cmpx(const void *a, const void *b) { return *(const int *)a - *(const int *)b; }

int main(void)
{
    int *found;
    char *s;

    /* The library's searches that find nothing, and ones that find. */
    qsort(nums, 0, sizeof nums[0], cmpx);
    CHECK(1, bsearch(&key, nums, 0, sizeof nums[0], cmpx) == 0);
    found = bsearch(&key, nums, 0, sizeof nums[0], cmpx);
    CHECK(2, found == 0 && !found);
    qsort(nums, 3, sizeof nums[0], cmpx);
    found = bsearch(&key, nums, 3, sizeof nums[0], cmpx);
    CHECK(3, found == &nums[0] && found != 0 && *found == 1);
    CHECK(4, memchr(r1, 9, 3) == 0 && memchr(r3, 9, 3) == &r3[2]);
    s = strchr("abc", 'z');
    CHECK(5, s == 0);
    CHECK(6, strchr("abc", 'c') != 0);
    e2e_finish();
    return 0;
}
