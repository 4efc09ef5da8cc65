/* e2e: families=qel14,qel14e clib=object runs=always
   qsort and bsearch from the object C library: the library calls the
   comparison functions through the function-pointer table, with their
   arguments in the one parameter area that every function the program
   passes to the library shares. One comparison calls another with its
   arguments swapped; a pointer of the program's own reaches them too. */
#define SORT_PICK 1
#include "sort_cases.h"

int main(void)
{
    sort_checks();
    e2e_finish();
    return 0;
}
