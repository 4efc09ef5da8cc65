/* e2e: runs=always structure assignment within the small data memory of a
   Qel12 chip: through a pointer, by variable index, from a const structure
   in program memory, into a member and from a call (the copy routine
   called from main: the chip has two return-stack levels) */
#include "e2e.h"

struct s3 { unsigned char a; unsigned int b; };
struct s5 { unsigned char a; long b; };
struct holder { unsigned char tag; struct s5 m; };

static const struct s3 k3 = {0x13, 0x2345};
static const struct s5 k5 = {0x15, 0x12345678};

static struct s3 t3[2];
static struct s5 g5;
static struct holder hd;

static unsigned char idx(unsigned char i) { return i; }
static struct s5 make5(unsigned char a) { struct s5 v; v.a = a; v.b = -a; return v; }

int main(void)
{
    unsigned char i = idx(1);
    struct s5 *p = i ? &g5 : &hd.m;

    t3[i] = k3;                                 /* const source, variable index */
    t3[0] = t3[idx(1)];
    CHECK(1, t3[0].a == 0x13 && t3[0].b == 0x2345);
    *p = k5;                                    /* through a pointer */
    CHECK(2, g5.a == 0x15 && g5.b == 0x12345678);
    hd.m = g5;                                  /* member */
    CHECK(3, hd.tag == 0 && hd.m.a == 0x15 && hd.m.b == 0x12345678);
    g5 = make5(9);                              /* returned by a call */
    CHECK(4, g5.a == 9 && g5.b == -9);
    e2e_finish();
    return 0;
}
