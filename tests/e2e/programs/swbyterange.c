/* e2e: runs=always a switch on a byte compares the byte widened to int:
   a case value outside its range never matches (3407) and does not take
   the place of the in-range value it would cut to (case -1 took 255) */
#include "e2e.h"
unsigned char uc = 255, r;
signed char sc = -56;
char pc = 200;
unsigned int ui = 65535u;
unsigned char f(unsigned char v) { switch (v) { case -1: return 1; case 255: return 2; case 0x1FF: return 3; case (unsigned char)0x1FE: return 4; default: return 5; } }
unsigned char g(signed char v) { switch (v) { case 200: return 1; case -56: return 2; case 255u: return 3; case -128: return 4; default: return 5; } }
int main(void) {
    CHECK(1, f(uc) == 2);
    CHECK(2, f(0xFE) == 4);
    CHECK(3, f(1) == 5);
    CHECK(4, g(sc) == 2 && g(-128) == 4 && g(-1) == 5);
    switch (ui) { case -1: r = 7; break; default: r = 8; }
    CHECK(5, r == 7);
    switch (pc) { case -56: r = 1; break; case 200: r = 2; break; }
    CHECK(6, r == 2);
    e2e_finish(); return 0;
}
