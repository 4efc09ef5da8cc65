/* e2e: runs=always
   blocks whose statements differ only in the type of a store or load
   through one pointer (cast to a byte, a word, a signed byte, an int),
   in the member of a structure or union written, and locals of a
   structure written on one branch: none of them is taken for another; two
   blocks alike that read a local known to differ on the paths into each */
#include "e2e.h"

volatile unsigned char v1 = 1, v2 = 2, v3 = 3, v4 = 4;
unsigned int cell;
struct S { unsigned char a, b; unsigned int w; } gs;
union U { unsigned int w; unsigned char b[2]; long l; } gu;

static void stores(unsigned char k, void *p)
{
    switch (k) {
    case 1:
        *(unsigned char *)p = 0xAB;
        break;
    case 2:
        *(unsigned int *)p = 0xAB;
        break;
    case 3:
        *(signed char *)p = -1;
        break;
    case 4:
        *(int *)p = -1;
        break;
    }
}

static unsigned int loads(unsigned char k, void *p)
{
    unsigned int r;
    if (k == 1)
        r = *(unsigned char *)p;
    else if (k == 2)
        r = *(unsigned int *)p;
    else if (k == 3)
        r = (unsigned int)*(signed char *)p;
    else
        r = (unsigned int)*(int *)p;
    return r;
}

static void members(unsigned char k, struct S *s)
{
    if (k == 1)
        s->a = 5;
    else if (k == 2)
        s->b = 5;
    else
        s->w = 5;
}

static void gmembers(unsigned char k)
{
    if (k == 1)
        gs.a = 6;
    else if (k == 2)
        gs.b = 6;
    else
        gs.w = 6;
}

static void umembers(unsigned char k)
{
    if (k == 1)
        gu.b[1] = 7;
    else if (k == 2)
        gu.b[0] = 7;
    else if (k == 3)
        gu.w = 7;
    else
        gu.l = 7;
}

static unsigned char lmembers(unsigned char k)
{
    struct S s;
    s.a = 1;
    s.b = 2;
    s.w = 3;
    if (k == 1)
        s.a = 9;
    else
        s.b = 9;
    return (unsigned char)(s.a * 16u + s.b + s.w);
}

static unsigned char joined(unsigned char k)
{
    unsigned char v, r;
    if (k) {
        v = 1;
        goto one;
    }
    v = 2;
    goto two;
one:
    r = v + 10;
    goto end;
two:
    r = v + 10;
    goto end;
end:
    return r;
}

void main(void)
{
    cell = 0x1234;
    stores(v1, &cell);
    CHECK(1, cell == 0x12AB);
    stores(v2, &cell);
    CHECK(2, cell == 0x00AB);
    cell = 0x1234;
    stores(v3, &cell);
    CHECK(3, cell == 0x12FF);
    stores(v4, &cell);
    CHECK(4, cell == 0xFFFF);
    cell = 0x80F0;
    CHECK(5, loads(v1, &cell) == 0xF0 && loads(v2, &cell) == 0x80F0 && loads(v3, &cell) == 0xFFF0 &&
                 loads(v4, &cell) == 0x80F0);
    gs.a = gs.b = 0;
    gs.w = 0;
    members(v1, &gs);
    CHECK(6, gs.a == 5 && gs.b == 0 && gs.w == 0);
    members(v2, &gs);
    CHECK(7, gs.a == 5 && gs.b == 5 && gs.w == 0);
    members(v3, &gs);
    CHECK(8, gs.w == 5);
    gs.a = gs.b = 0;
    gs.w = 0;
    gmembers(v1);
    CHECK(9, gs.a == 6 && gs.b == 0 && gs.w == 0);
    gmembers(v2);
    gmembers(v3);
    CHECK(10, gs.a == 6 && gs.b == 6 && gs.w == 6);
    gu.l = 0x11223344L;
    umembers(v1);
    CHECK(11, gu.l == 0x11220744L);
    umembers(v2);
    CHECK(12, gu.l == 0x11220707L);
    umembers(v3);
    CHECK(13, gu.l == 0x11220007L);
    umembers(v4);
    CHECK(14, gu.l == 7L);
    CHECK(15, lmembers(v1) == 0x95 && lmembers(v2) == 0x1C);
    CHECK(16, joined(v1) == 11 && joined(0) == 12);
    e2e_finish();
}
