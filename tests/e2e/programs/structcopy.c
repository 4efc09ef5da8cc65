/* e2e: runs=always families=qel14,qel14e structure assignment in every form a program writes:
   named objects, members, array elements by constant and variable index,
   through pointers, from const structures in program memory, passed to and
   returned from functions, for 2-, 3-, 5- and 8-byte structures */
#include "e2e.h"

struct s2 { unsigned char a, b; };
struct s3 { unsigned char a; unsigned int b; };
struct s5 { unsigned char a; long b; };
struct s8 { long q, r; };
struct holder { unsigned char tag; struct s5 m; struct s8 w; };

static const struct s3 k3 = {0x13, 0x2345};
static const struct s5 k5 = {0x15, 0x12345678};
static const struct s8 k8 = {-7, 0x0BADCAFE};
static const struct s5 ktab[2] = {{1, 100}, {2, 200}};

static struct s2 g2, h2;
static struct s3 g3, t3[3];
static struct s5 g5, t5[3];
static struct s8 g8, t8[2];
static struct holder hd;

static unsigned char idx(unsigned char i) { return i; }

static void put5(struct s5 *p, const struct s5 *q) { *p = *q; }
static void copy8(struct s8 *p) { *p = g8; }
static void take8(struct s8 v) { g8 = v; }
static struct s8 make8(long q, long r) { struct s8 v; v.q = q; v.r = r; return v; }
static struct s5 make5(unsigned char a) { struct s5 v; v.a = a; v.b = -a; return v; }

int main(void)
{
    struct s5 loc5;
    struct s8 loc8;
    struct s2 *p2 = &h2;
    unsigned char i = idx(2);

    g2.a = 1; g2.b = 2;
    *p2 = g2;                                   /* through a pointer */
    CHECK(1, h2.a == 1 && h2.b == 2);
    g3 = k3;                                    /* const source */
    CHECK(2, g3.a == 0x13 && g3.b == 0x2345);
    t3[i] = g3;                                 /* variable index */
    g3.a = 0;
    g3 = t3[idx(2)];
    CHECK(3, g3.a == 0x13 && g3.b == 0x2345);
    g5 = k5;
    CHECK(4, g5.a == 0x15 && g5.b == 0x12345678);
    t5[1] = g5;                                 /* constant index */
    t5[i] = t5[1];
    CHECK(5, t5[2].a == 0x15 && t5[2].b == 0x12345678);
    hd.m = t5[i];                               /* member */
    loc5 = hd.m;
    CHECK(6, loc5.a == 0x15 && loc5.b == 0x12345678);
    put5(&t5[0], &ktab[1]);                     /* pointer to program memory */
    CHECK(7, t5[0].a == 2 && t5[0].b == 200);
    put5(&loc5, &t5[2]);                        /* pointer to data memory */
    CHECK(8, loc5.a == 0x15 && loc5.b == 0x12345678);
    loc5 = ktab[idx(0)];                        /* variable index, two-byte source of the copy */
    CHECK(9, loc5.a == 1 && loc5.b == 100);
    g8 = k8;
    CHECK(10, g8.q == -7 && g8.r == 0x0BADCAFE);
    copy8(&t8[1]);
    CHECK(11, t8[1].q == -7 && t8[1].r == 0x0BADCAFE);
    hd.w = t8[idx(1)];
    t8[0] = hd.w;
    CHECK(12, t8[0].q == -7 && t8[0].r == 0x0BADCAFE);
    loc8 = make8(5, -6);                        /* returned by a call */
    CHECK(13, loc8.q == 5 && loc8.r == -6);
    g8.q = 0;
    take8(loc8);                                /* passed by value */
    CHECK(14, g8.q == 5 && g8.r == -6);
    t5[1] = make5(9);
    CHECK(15, t5[1].a == 9 && t5[1].b == -9);
    CHECK(16, hd.tag == 0 && t5[2].a == 0x15);  /* neighbours untouched */
    e2e_finish();
    return 0;
}
