/* e2e: families=qel14,qel14e clib=object
   Functions that reach qsort and bsearch only through a structure member
   (in RAM and in program memory, through a pointer to the structure), an
   array of pointers, a global pointer set in another function, a local
   pointer and a function's result: each is given to the library and called
   back through the function-pointer table. */
#include <stdlib.h>
#include "e2e.h"

typedef int (*cmpf)(const void *, const void *);
struct ops {
    unsigned char tag;
    cmpf cmp;
};

static int up(const void *a, const void *b)
{
    int x = *(const int *)a, y = *(const int *)b;

    return x < y ? -1 : x > y;
}

static int down(const void *a, const void *b)
{
    return up(b, a);
}

struct ops o = {1, up};
const struct ops rtable[2] = {{1, up}, {2, down}};
cmpf arr[2] = {down, up};
cmpf gp;
volatile unsigned char which = 1;
int nums[5] = {4, -2, 9, 0, 7};

static unsigned char ascending(void)
{
    return nums[0] == -2 && nums[1] == 0 && nums[2] == 4 && nums[3] == 7 && nums[4] == 9;
}

static unsigned char descending(void)
{
    return nums[0] == 9 && nums[1] == 7 && nums[2] == 4 && nums[3] == 0 && nums[4] == -2;
}

static void set_global(void)
{
    gp = down;
}

static void sort_with(const struct ops *op)
{
    qsort(nums, 5, sizeof nums[0], op->cmp);
}

static cmpf chosen(unsigned char i)
{
    return i ? down : up;
}

int main(void)
{
    int k = 9;
    cmpf local;

    qsort(nums, 5, sizeof nums[0], o.cmp);
    CHECK(1, ascending());
    CHECK(2, bsearch(&k, nums, 5, sizeof nums[0], o.cmp) == &nums[4]);
    sort_with(&rtable[which]);
    CHECK(3, descending());
    qsort(nums, 5, sizeof nums[0], arr[which]);
    CHECK(4, ascending());
    set_global();
    qsort(nums, 5, sizeof nums[0], gp);
    CHECK(5, descending());
    qsort(nums, 5, sizeof nums[0], chosen(which == 0));
    CHECK(6, ascending());
    local = which ? down : up;
    qsort(nums, 5, sizeof nums[0], local);
    CHECK(7, descending());
    e2e_finish();
    return 0;
}
