/* e2e: runs=always with=parts/mmfp12_a.c function pointers across modules
   within the two return-stack levels of Qel12: functions of this module
   called back by another, static functions of the other module reached
   only through pointers it exports, static functions of the same name in
   both modules passed through pointers */
#include "e2e.h"

typedef unsigned char (*op_fn)(unsigned char);
unsigned char apply(op_fn f, unsigned char x);
unsigned char run(op_fn f, unsigned char x);
extern op_fn the_halver, a_op;
extern unsigned char applied;

static unsigned char twice(unsigned char x) { return x + x; }
static unsigned char inv(unsigned char x) { return ~x; }
static unsigned char op(unsigned char x) { return x * 2; }

int main(void)
{
    op_fn f = inv;

    CHECK(1, apply(twice, 21) == 42 && apply(f, 0x0F) == 0xF0);
    CHECK(2, the_halver(200) == 100);
    f = the_halver;
    CHECK(3, f(9) == 4 && applied == 2);
    f = op;
    CHECK(4, run(op, 5) == 110 && run(a_op, 5) == 205);
    CHECK(5, f(7) == 14 && a_op(1) == 101 && op(3) == 6);
    e2e_finish();
    return 0;
}
