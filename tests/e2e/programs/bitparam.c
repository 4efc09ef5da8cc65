/* e2e: runs=always error=3512 a bit parameter has no place in a frame's
   byte slots: the build stops with a message that names it and its
   function, on every family */
#include "e2e.h"

bit flag;
unsigned char out;

static void setit(bit b)
{
    out = b ? 1 : 2;
    flag = b;
}

int main(void)
{
    setit(1);
    setit(out == 1);
    CHECK(1, out == 1 && flag);
    e2e_finish();
    return 0;
}
