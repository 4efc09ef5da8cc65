/* e2e: runs=always families=qel14,qel14e
   Structures of 9 to 16 bytes returned by value (712 on every family): the
   result is copied from the callee's parameter area into a named variable,
   an automatic, an array element, a member and through a pointer (Qel12:
   structret12.c). The callee fills its automatic structure's array member
   at a variable index (712 on Qel14 and Qel14E: the element's address was
   a two-byte sum of a one-byte address and the index). A result is also
   returned again, passed as an argument and read by member. */
#include "e2e.h"

struct big {
    unsigned char b[12];
};
struct wide {
    unsigned int w[8];
};
struct outer {
    unsigned char tag;
    struct big in;
};

volatile unsigned char vi = 3;
struct big gb;
struct big arr[2];
struct outer ou;
struct wide gw;

static struct big make(unsigned char s)
{
    struct big r;
    unsigned char k;
    for (k = 0; k < sizeof r.b; k++)
        r.b[k] = s + k;
    return r;
}

static struct wide spread(unsigned int base, unsigned char step)
{
    struct wide r;
    r.w[0] = base;
    r.w[3] = base + step * 3;
    r.w[7] = base + step * 7;
    return r;
}

static struct big again(unsigned char s)
{
    return make(s + 1);
}

static unsigned char last(struct big x)
{
    return x.b[11];
}

static unsigned char sum(struct big *p)
{
    return p->b[0] + p->b[5] + p->b[11];
}

int main(void)
{
    struct big loc;
    struct big *p = &arr[1];

    gb = make(vi);
    CHECK(1, gb.b[0] == 3 && gb.b[5] == 8 && gb.b[11] == 14);
    loc = make(vi + 1);
    CHECK(2, loc.b[0] == 4 && loc.b[5] == 9 && loc.b[11] == 15);
    arr[vi - 3] = make(10);
    CHECK(3, sum(&arr[0]) == 10 + 15 + 21 && arr[1].b[0] == 0);
    *p = make(vi);
    CHECK(4, sum(p) == 3 + 8 + 14 && arr[0].b[0] == 10);
    ou.tag = 0x5A;
    ou.in = make(20);
    CHECK(5, ou.tag == 0x5A && ou.in.b[0] == 20 && ou.in.b[11] == 31);
    gw = spread(0x1000, vi);
    CHECK(6, gw.w[0] == 0x1000 && gw.w[3] == 0x1009 && gw.w[7] == 0x1015);
    {
        struct big init = make(vi + 2);
        CHECK(7, init.b[0] == 5 && init.b[11] == 16);
    }
    gb = again(vi);
    CHECK(8, gb.b[0] == 4 && gb.b[11] == 15);
    CHECK(9, last(make(vi)) == 14);
    CHECK(10, make(vi).b[6] == 9);
    e2e_finish();
    return 0;
}
