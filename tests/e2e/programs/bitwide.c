/* e2e: error=741 runs=always a bit-field wider than a byte is refused */
#include "e2e.h"

struct reg {
    unsigned low : 4;
    unsigned wide : 12;
};

struct reg r;

int main(void)
{
    r.wide = 0xABC;
    CHECK(1, r.wide == 0xABC);
    e2e_finish();
    return 0;
}
