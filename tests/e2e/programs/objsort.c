/* e2e: families=qel14,qel14e clib=object runs=always
   qsort and bsearch from the object C library: the library calls the
   comparison functions through the function-pointer table, with their
   arguments in the one parameter area that every function the program
   passes to the library shares. One comparison calls another with its
   arguments swapped; a pointer of the program's own reaches them too. */
#include <stdlib.h>
#include "e2e.h"

struct item {
    unsigned char key;
    int value;
};

int nums[7] = {40, -3, 7, 1000, 7, -300, 0};
struct item items[5] = {{9, 90}, {2, 20}, {7, 70}, {1, 10}, {5, 50}};
const int tens[5] = {10, 20, 50, 70, 90};
volatile unsigned char calls;
/* Called from the program too: its targets share their parameter area with
   the functions given to the library. */
int (*pick)(const void *, const void *);

static int by_int(const void *a, const void *b)
{
    int x = *(const int *)a;
    int y = *(const int *)b;

    ++calls;
    return x < y ? -1 : x > y;
}

static int by_key(const void *a, const void *b)
{
    const struct item *x = a;
    const struct item *y = b;

    return (int)x->key - (int)y->key;
}

static int by_int_down(const void *a, const void *b)
{
    /* Both are reached through one pointer and share their parameters:
       the arguments of this call must not overwrite a and b before they
       are read. */
    return by_int(b, a);
}

int main(void)
{
    int k;
    int *found;
    struct item probe;
    struct item *hit;
    unsigned char i, sorted;

    qsort(nums, 7, sizeof nums[0], by_int);
    sorted = 1;
    for (i = 1; i < 7; ++i)
        if (nums[i - 1] > nums[i])
            sorted = 0;
    CHECK(1, sorted && calls != 0);
    CHECK(2, nums[0] == -300 && nums[1] == -3 && nums[2] == 0 && nums[3] == 7 && nums[4] == 7 &&
                 nums[5] == 40 && nums[6] == 1000);

    k = 40;
    found = bsearch(&k, nums, 7, sizeof nums[0], by_int);
    CHECK(3, found == &nums[5]);
    k = -300;
    CHECK(4, bsearch(&k, nums, 7, sizeof nums[0], by_int) == &nums[0]);
    k = 1000;
    CHECK(5, bsearch(&k, nums, 7, sizeof nums[0], by_int) == &nums[6]);
    k = 8;
    CHECK(6, bsearch(&k, nums, 7, sizeof nums[0], by_int) == 0);
    k = 7;
    found = bsearch(&k, nums, 7, sizeof nums[0], by_int);
    CHECK(7, found == &nums[3] || found == &nums[4]);
    CHECK(8, bsearch(&k, nums, 0, sizeof nums[0], by_int) == 0);

    qsort(items, 5, sizeof items[0], by_key);
    sorted = 1;
    hit = items;
    for (i = 0; i < 5; ++i, ++hit)
        if (hit->value != tens[i])
            sorted = 0;
    CHECK(9, sorted);
    CHECK(10, items[0].key == 1 && items[1].key == 2 && items[2].key == 5 && items[3].key == 7 && items[4].key == 9);
    probe.key = 7;
    hit = bsearch(&probe, items, 5, sizeof items[0], by_key);
    CHECK(11, hit == &items[3] && hit->value == 70);
    probe.key = 3;
    CHECK(12, bsearch(&probe, items, 5, sizeof items[0], by_key) == 0);

    qsort(nums, 7, sizeof nums[0], by_int_down);
    CHECK(13, nums[0] == 1000 && nums[1] == 40 && nums[6] == -300);
    pick = nums[0] == 1000 ? by_int : by_key;
    k = 5;
    CHECK(15, pick(&k, &nums[1]) < 0 && pick(&nums[1], &k) > 0);
    pick = by_int_down;
    CHECK(16, pick(&k, &nums[1]) > 0);
    /* One element and none: nothing to do. */
    qsort(nums, 1, sizeof nums[0], by_int);
    qsort(nums, 0, sizeof nums[0], by_int);
    CHECK(14, nums[0] == 1000 && nums[1] == 40);

    e2e_finish();
    return 0;
}
