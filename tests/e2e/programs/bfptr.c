/* e2e: runs=always bit-fields written through a pointer from values read
   through another pointer: both go through the indirection register, so
   the field's address must still be in place once the value is read (one
   bit and wider fields, at every offset, plain and compound assignments) */
#include "e2e.h"

struct S0 { int f0; unsigned char f3; };
struct B { unsigned b0 : 2; unsigned b1 : 6; unsigned b2 : 7; unsigned one : 1; };

struct S0 s0a[2];
struct B bf, other;
unsigned char src[3] = {1, 2, 0x3F}, dst[3];

static void copyfields(struct B *to, const struct B *from)
{
    to->b1 = from->b1;
    to->one = from->one;
    to->b2 = from->b2 + 1;
}

int main(void)
{
    struct S0 *ps = &s0a[1];
    struct B *pb = &bf;
    unsigned char *pc = &dst[1], *pd = &src[2];

    s0a[1].f3 = 0x3F;
    pb->b1 = ps->f3;
    CHECK(1, bf.b1 == 0x3F && bf.b0 == 0 && bf.b2 == 0 && bf.one == 0);
    *pc = *pd;
    CHECK(2, dst[1] == 0x3F);
    bf.b1 = 0;
    pb->b2 = *pd;
    CHECK(3, bf.b2 == 0x3F && bf.b1 == 0);
    pb->b0 = src[0] + *pd;
    CHECK(4, bf.b0 == 0 && bf.b2 == 0x3F);
    s0a[1].f3 = 0xFF;
    pb->b1 = (signed char)ps->f3;
    CHECK(5, bf.b1 == 0x3F && bf.b0 == 0 && bf.b2 == 0x3F);
    pb->one = *pd;
    CHECK(6, bf.one == 1 && bf.b1 == 0x3F);
    pd = &src[0];
    pb->b1 ^= *pd;
    CHECK(7, bf.b1 == 0x3E && bf.one == 1);
    pb->b2 += ps->f3;
    CHECK(8, bf.b2 == 0x3E && bf.b1 == 0x3E);
    pb->b0 |= *pd + 1;
    CHECK(9, bf.b0 == 2 && bf.b1 == 0x3E);
    copyfields(&other, pb);
    CHECK(10, other.b1 == 0x3E && other.one == 1 && other.b2 == 0x3F && other.b0 == 0);
    e2e_finish();
    return 0;
}
