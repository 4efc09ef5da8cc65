/* e2e: runs=always a value shifted twice by a run-time routine, the outer
   count storing something, changed in place into an object
   (x |= (y << n) << (w = c)): the inner shift's arguments went over the
   outer count, or into a temporary too small for them */
#include "e2e.h"

volatile unsigned int vui;
unsigned int w;
unsigned int x;
unsigned int y = 3;
unsigned int n1 = 1;
unsigned char c2 = 2;
unsigned long lx;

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
    e2e_finish();
    return 0;
}
