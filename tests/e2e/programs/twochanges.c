/* e2e: runs=always two objects changed in place in one value that a
   run-time routine is passed (an element reduced by a routine, a member
   changed through a pointer): each change's value keeps a temporary of its
   own, not one the other change stores over */
#include "e2e.h"

unsigned char iu = 1;
unsigned short long aux[2] = {100, 1000};
short long sx = 3;
struct S { long ml; unsigned short long mux; } st = {0x10, 0x10}, *ps = &st;
long al[2] = {100, 1000};
long sl = 2;

int main(void)
{
    sl *= (aux[iu & 1] %= 7L) + (ps->mux |= (sx ^ 0x8E8E8EUL));
    CHECK(1, aux[1] == 6 && st.mux == 0x8E8E9DUL && sl == 2L * 0x8E8EA3L);
    sl = 2;
    sl *= (al[iu & 1] %= 7L) - (ps->ml |= 0x300L);
    CHECK(2, al[1] == 6 && st.ml == 0x310L && sl == 2L * (6L - 0x310L));
    sl = 2;
    sl *= ((unsigned short long)(0x44DC9675UL - (aux[iu & 1] %= 4L))) - (ps->mux |= 0x100);
    CHECK(3, aux[1] == 2 && st.mux == 0x8E8F9DUL && sl == 2L * 0x4E06D6L);
    e2e_finish();
    return 0;
}
