/* e2e: families=qel14,qel14e clib=object
   A program that gives qsort and bsearch no comparison function (a null
   pointer, with nothing to compare): the library's call through the
   function-pointer table still finds its parameter area in the program. */
#include <stdlib.h>
#include "e2e.h"

int nums[3] = {3, 1, 2};
volatile unsigned char one = 1;

int main(void)
{
    qsort(nums, one, sizeof nums[0], 0);
    qsort(nums, 0, sizeof nums[0], NULL);
    CHECK(1, nums[0] == 3 && nums[1] == 1 && nums[2] == 2);
    CHECK(2, bsearch(&nums[1], nums, 0, sizeof nums[0], 0) == 0);
    e2e_finish();
    return 0;
}
