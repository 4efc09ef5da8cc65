/* e2e: runs=always with=parts/mmfp12_a.c function pointers across modules
   within the two return-stack levels of Qel12: functions of this module
   called back by another, a static function of the other module reached
   only through a pointer it exports */
#include "e2e.h"

typedef unsigned char (*op_fn)(unsigned char);
unsigned char apply(op_fn f, unsigned char x);
extern op_fn the_halver;
extern unsigned char applied;

static unsigned char twice(unsigned char x) { return x + x; }
static unsigned char inv(unsigned char x) { return ~x; }

int main(void)
{
    op_fn f = inv;

    CHECK(1, apply(twice, 21) == 42 && apply(f, 0x0F) == 0xF0);
    CHECK(2, the_halver(200) == 100);
    f = the_halver;
    CHECK(3, f(9) == 4 && applied == 2);
    e2e_finish();
    return 0;
}
