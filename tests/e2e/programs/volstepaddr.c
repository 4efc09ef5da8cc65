/* e2e: runs=always a volatile element or member stepped or changed within a
   call's argument, its address reading a volatile index or stepping one: the
   index is read once and the element is read once and stored once */
#include "e2e.h"

struct P { unsigned char a; unsigned int n; };

unsigned int A16[4] = {30, 165, 88, 244};
volatile unsigned int VA16[2] = {175, 37};
volatile struct P vs[2] = {{1, 500}, {2, 600}};
volatile unsigned char vi = 3;
unsigned char v8, i = 1;

static unsigned int f(unsigned int a, unsigned int b) { return (unsigned int)(a * 3 + b); }

int main(void)
{
    A16[i & 3] -= f(3, (VA16[(--vi) & 1] &= 8));
    CHECK(1, vi == 2 && VA16[0] == 8 && VA16[1] == 37 && A16[1] == 148);
    v8 = (unsigned char)f(VA16[vi & 1]++, 1);
    CHECK(2, v8 == 25 && VA16[0] == 9 && vi == 2);
    v8 = (unsigned char)f(--VA16[(vi + 1) & 1], 1);
    CHECK(3, v8 == 109 && VA16[1] == 36);
    v8 = (unsigned char)f(VA16[i & 1] ^= 5, 2);
    CHECK(4, v8 == 101 && VA16[1] == 33);
    v8 = (unsigned char)f(VA16[vi & 1] |= 0x106, 0);
    CHECK(5, v8 == (unsigned char)(0x10F * 3) && VA16[0] == 0x10F);
    v8 = (unsigned char)f(A16[(vi + 1) & 3]++, 2);
    CHECK(6, v8 == 222 && A16[3] == 245);
    v8 = (unsigned char)f(vs[vi & 1].n--, 0);
    CHECK(7, v8 == (unsigned char)1500 && vs[0].n == 499 && vs[1].n == 600);
    v8 = (unsigned char)f(1, vs[(vi + 1) & 1].n += 4);
    CHECK(8, v8 == (unsigned char)607 && vs[1].n == 604 && vs[0].a == 1);
    v8 = (unsigned char)f(VA16[(--i) & 1]++, 1);
    CHECK(9, v8 == (unsigned char)(0x10F * 3 + 1) && VA16[0] == 0x110 && VA16[1] == 33 && i == 0);
    e2e_finish();
}
