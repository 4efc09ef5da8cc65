/* e2e: families=qel14,qel14e runs=always
   qsort and bsearch from the p-code C library: arrays of ints and of
   structs sorted and searched through comparison functions, the same
   function passed to both, and a comparison that orders the other way by
   calling another. */
#include "sort_cases.h"

int main(void)
{
    sort_checks();
    e2e_finish();
    return 0;
}
