/* e2e: families=qel12 chip=QL12E25 runs=always
   romfirstfar.c on a Qel12 chip with four shared temporary bytes and two
   banks: a 3- or 4-byte object in program memory read by its name past the
   reach of one-byte addresses is stored straight into its destination, and
   into a temporary first when an expression uses it (these once stopped
   with 712). */
#include "romfirstfar_cases.h"

int main(void)
{
    run_checks();
    e2e_finish();
    return 0;
}
