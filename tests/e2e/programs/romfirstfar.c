/* Three- and four-byte values read by name from program memory when the
   constant data passes 256 bytes (the reads take the full address): the
   first element of tables and a long member at the start of a structure.
   e2e: runs=always */
#include "romfirstfar_cases.h"

int main(void)
{
    run_checks();
    e2e_finish();
    return 0;
}
