/* e2e: runs=always a run-time routine's first byte argument, passed in W,
   that is a wider value changed or stored before it is read: a division
   whose divisor stores a volatile object, a word stored through a pointer
   and read back */
#include "e2e.h"

long sl = 3;
signed char sc = 3;
int si = 1000;
short long sx = 1000;
volatile int va[2];
volatile unsigned short long vx;
unsigned char uc;
unsigned int ui = 5;
struct W { unsigned char c; int i; } w = {9, 0}, *pw = &w;

int main(void)
{
    uc = (si /= (va[0] = sl)) * sc;
    CHECK(1, va[0] == 3 && si == 333 && uc == 231);
    uc = (sx /= (vx = sl)) * sc;
    CHECK(2, vx == 3 && sx == 333 && uc == 231);
    uc = (sx /= (va[1] = -sl)) * sc;
    CHECK(3, va[1] == -3 && sx == -111 && uc == 179);
    uc = 58 * (pw->i = ui);
    CHECK(4, w.i == 5 && w.c == 9 && uc == 34);
    uc = (pw->i = -ui) * sc;
    CHECK(5, w.i == -5 && uc == 241);
    e2e_finish();
    return 0;
}
