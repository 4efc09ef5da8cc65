/* e2e: caseexpr: case labels written as constant expressions: sizeof, character
   arithmetic, an enumeration constant, a shifted unsigned cast to int, a
   complement and a cast that sign-extends
   e2e: runs=always */
#include "e2e.h"
enum { K_A = 'a', K_LAST = K_A + 25 };
static unsigned char kind(int v)
{
    switch (v) {
    case sizeof(long): return 1;
    case 'a' + 1: return 2;
    case K_LAST: return 3;
    case (int)(1u << 15): return 4;
    case -'a': return 5;
    case ~0: return 6;
    case (signed char)0x80: return 7;
    case 0x7F00 | 0xFF: return 8;
    }
    return 0;
}
int main(void)
{
    CHECK(1, kind(4) == 1 && kind('b') == 2 && kind('z') == 3 && kind((int)0x8000) == 4);
    CHECK(2, kind(-97) == 5 && kind(-1) == 6 && kind(-128) == 7 && kind(0x7FFF) == 8);
    CHECK(3, kind(0x80) == 0 && kind(0xFF) == 0 && kind(0x7F00) == 0 && kind(0) == 0);
    e2e_finish();
    return 0;
}
