/* e2e: runs=always
   Initialisers without the inner braces (structs inside structs, arrays of
   structs, a string for a member array, a trailing comma), char arrays
   filled exactly by a string, a function returning a function pointer, a
   static local hiding a global, structs returned and assigned, and case
   values that are converted constants. */
#include "e2e.h"
char exact[3] = "abc";
char longer[6] = "ab";
int g = 5;
struct pt { int x, y; };
const struct box { struct pt a, b; char tag[3]; } boxes[2] = { 1, 2, 3, 4, "xy", { { 5, 6 }, 7, 8 } };
volatile unsigned char vu;

static int twice(int);

static int (*pick(int k))(int)
{
    return k ? twice : 0;
}
static int twice(int v) { return 2 * v; }

static int statics(void)
{
    static int g = 1;       /* hides the global */
    return g++ + 0 * g;
}

static struct pt mk(int x) { struct pt p; p.x = x; p.y = -x; return p; }

void main(void)
{
    struct pt p, q;
    struct box local = { 1, 2, 3, 4, "z" };
    CHECK(1, exact[0] == 'a' && exact[2] == 'c' && sizeof exact == 3);
    CHECK(2, longer[1] == 'b' && longer[2] == 0 && longer[5] == 0);
    CHECK(3, boxes[0].a.x == 1 && boxes[0].b.y == 4 && boxes[0].tag[1] == 'y' && boxes[0].tag[2] == 0);
    CHECK(4, boxes[1].a.y == 6 && boxes[1].b.x == 7 && boxes[1].b.y == 8 && boxes[1].tag[0] == 0);
    CHECK(10, local.a.y == 2 && local.b.x == 3 && local.tag[0] == 'z' && local.tag[1] == 0);
    CHECK(5, pick(1)(21) == 42 && pick(0) == 0);
    CHECK(6, statics() == 1 && statics() == 2 && g == 5);
    p = mk(9);
    q = p;
    CHECK(7, q.x == 9 && q.y == -9 && mk(3).y == -3);
    vu = 255;
    switch (vu) {
    case (unsigned char)511: vu = 1; break;
    case -1: vu = 2; break;
    }
    CHECK(8, vu == 1);
    switch ((unsigned)g) {
    case -1u: g = 0; break;
    case 5u: g = 6; break;
    }
    CHECK(9, g == 6);
    e2e_finish();
}
