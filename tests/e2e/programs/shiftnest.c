/* e2e: runs=always a value shifted twice by a run-time routine, the outer
   count storing something, changed in place into an object
   (x |= (y << n) << (w = c)): the inner shift's arguments went over the
   outer count, or into a temporary too small for them; the inner shift of
   two by run-time counts, the first stepping an object, was not passed its
   value */
#include "e2e.h"

volatile unsigned int vui;
unsigned int w;
unsigned int x;
unsigned int y = 3;
unsigned int n1 = 1;
unsigned char c2 = 2;
unsigned long lx;
unsigned int ui;
int si;
signed char sc;

int main(void)
{
    x = 0x100u;
    x |= (y << n1) << (vui = c2);
    CHECK(1, x == 0x118u && vui == 2);
    x = 0x100u;
    x |= (y << n1) << (w = 2);
    CHECK(2, x == 0x118u && w == 2);
    x = 1;
    x += (y << n1) << (w = c2);
    CHECK(3, x == 25u && w == 2);
    lx = 1;
    lx ^= ((unsigned long)y << n1) << (vui = 3);
    CHECK(4, lx == 49UL && vui == 3);
    x = 0x100u;
    x |= (y >> n1) >> (vui = 0);
    CHECK(5, x == 0x101u && vui == 0);
    si = 1;
    /* A value shifted twice by counts known only at run time, the first
       count stepping an object: the inner shift, worked out ahead of the
       outer one, was not passed the value it shifts. */
    ui = 6;
    sc = (0x270B >> ((--ui) & 15)) >> ((si != 27890u) & 15);
    CHECK(6, sc == -100 && ui == 5);
    e2e_finish();
    return 0;
}
