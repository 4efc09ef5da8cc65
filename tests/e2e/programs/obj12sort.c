/* e2e: families=qel12 clib=object
   qsort from the Qel12 object C library: the library calls the comparison
   through the program's function-pointer table, its arguments in the
   parameter area the program names. A comparison that reads through its
   const pointers, which may reach program memory, needs a third
   return-stack level on Qel12 (warning 1393): this one finds the elements
   by their offset in the array instead. */
#include <stdlib.h>
#include "e2e.h"

unsigned char keys[6] = {9, 2, 7, 1, 5, 3};
volatile unsigned char calls;

static int by_offset(const void *a, const void *b)
{
    unsigned char x = keys[(unsigned char)(unsigned)a - (unsigned char)(unsigned)keys];
    unsigned char y = keys[(unsigned char)(unsigned)b - (unsigned char)(unsigned)keys];

    ++calls;
    return (int)x - (int)y;
}

int main(void)
{
    qsort(keys, 6, 1, by_offset);
    CHECK(1, calls != 0);
    CHECK(2, keys[0] == 1 && keys[1] == 2 && keys[2] == 3 && keys[3] == 5 && keys[4] == 7 && keys[5] == 9);
    qsort(keys, 1, 1, 0);
    CHECK(3, keys[0] == 1);
    e2e_finish();
    return 0;
}
