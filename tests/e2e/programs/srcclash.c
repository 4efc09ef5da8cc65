/* e2e: runs=always error=1472 with=srcclash.as an assembly source named like
   the C program: the C code's assembly file would be written over it, so
   the build stops before the code generator runs */
#include "e2e.h"

extern unsigned char seven(void);

int main(void)
{
    CHECK(1, seven() == 7);
    e2e_finish();
    return 0;
}
