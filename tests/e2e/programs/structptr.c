/* e2e: runs=always families=qel14,qel14e structures returned by value
   stored through pointers: of one, two, five, eight and nine bytes, from
   calls by name and through a function pointer, into an object the pointer
   chooses at run time, with the object itself passed to the call
   (structptr12.c: the Qel12 part) */
#include "e2e.h"

struct b1 { unsigned char a; };
struct b2 { int a; };
struct b5 { int x, y; signed char z; };
struct b8 { long a, b; };
struct b9 { long a, b; unsigned char c; };

static struct b1 g1, h1;
static struct b2 g2;
static struct b5 g5, h5;
static struct b8 g8;
static struct b9 g9;
static volatile unsigned char sel = 1;

static struct b1 mk1(unsigned char v) { struct b1 r; r.a = v; return r; }
static struct b2 mk2(int v) { struct b2 r; r.a = v; return r; }
static struct b5 step5(struct b5 p) { p.x++; p.y -= 2; p.z = -p.z; return p; }
static struct b8 mk8(long v) { struct b8 r; r.a = v; r.b = -v; return r; }
static struct b9 mk9(unsigned char c) { struct b9 r; r.a = c; r.b = c * 1000L; r.c = c; return r; }
static struct b5 (*fp5)(struct b5) = step5;

int main(void)
{
    struct b1 *p1 = sel ? &g1 : &h1;
    struct b2 *p2 = &g2;
    struct b5 *p5 = sel ? &h5 : &g5;
    struct b8 *p8 = &g8;
    struct b9 *p9 = &g9;

    *p1 = mk1(0xA7);
    *p2 = mk2(-12345);
    CHECK(1, g1.a == 0xA7 && h1.a == 0 && g2.a == -12345);
    h5.x = 10;
    h5.y = 20;
    h5.z = 3;
    *p5 = step5(*p5);
    CHECK(2, h5.x == 11 && h5.y == 18 && h5.z == -3 && g5.x == 0);
    *p5 = fp5(h5);
    p5[0] = (*fp5)(*p5);
    CHECK(3, h5.x == 13 && h5.y == 14 && h5.z == -3);
    *p8 = mk8(-70000L);
    *p9 = mk9(200);
    CHECK(4, g8.a == -70000L && g8.b == 70000L && g9.a == 200 && g9.b == 200000L && g9.c == 200);
    e2e_finish();
    return 0;
}
