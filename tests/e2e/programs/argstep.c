/* e2e: runs=always words and longs reached through a computed address,
   stepped or changed within a call's argument: the call gets the new value,
   and the object is changed once */
#include "e2e.h"

struct S { unsigned char m8; unsigned int m16; unsigned char x[4]; };

struct S st = {1, 500, {3, 4, 5, 6}};
struct S *ps = &st;
unsigned int A16[4] = {30, 165, 88, 244};
unsigned int *p16 = A16 + 2;
unsigned long A32[2] = {79, 0xFFFF};
unsigned char v8, i = 1, j = 2;
unsigned int w;

static unsigned int f(unsigned int a, unsigned int b) { return (unsigned int)(a * 3 + b); }
static unsigned long g(unsigned long a) { return a + 1; }

int main(void)
{
    w = f(119, (ps->m16 ^= 6));
    CHECK(1, w == 357 + 498 && st.m16 == 498);
    v8 = (unsigned char)f(1, ++ps->m16);
    CHECK(2, v8 == (unsigned char)(3 + 499) && st.m16 == 499);
    CHECK(3, g(++A32[i & 1]) == 0x10001 && A32[1] == 0x10000 && A32[0] == 79);
    w = f((A16[i & 3] -= 5), 2);
    CHECK(4, w == 482 && A16[1] == 160);
    w = f(++(*p16), 1);
    CHECK(5, w == 268 && A16[2] == 89 && p16 == A16 + 2);
    f(2, (*p16 |= 0x100));
    CHECK(6, A16[2] == 0x159);
    /* the index steps: worked out once */
    v8 = (unsigned char)f(++A16[(--j) & 3], 1);
    CHECK(7, j == 1 && A16[1] == 161 && A16[0] == 30 && v8 == (unsigned char)484);
    v8 = (unsigned char)f((unsigned int)(A32[(j--) & 1] += 2), 0);
    CHECK(8, j == 0 && A32[1] == 0x10002 && A32[0] == 79 && v8 == 6);
    e2e_finish();
}
