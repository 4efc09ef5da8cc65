/* e2e: runs=always a word member or element stepped or changed in place
   whose low byte is a byte argument passed in W, or a byte product's
   factor: on Qel12 no rule takes the step and the load of W in one
   statement, so the step goes ahead of the call */
#include "e2e.h"

struct W { unsigned char c; unsigned int m; } ws = {9, 0x12FFu};
unsigned int uis[2] = {0u, 0xFFFFu};
unsigned int five = 5;
unsigned char uc;
signed char sc;

static unsigned char next8(unsigned char a) { return a + 1; }
static unsigned char diff8(unsigned char a, unsigned char b) { return a - b; }

int main(void)
{
    uc = next8(++ws.m);
    CHECK(1, ws.m == 0x1300u && uc == 1);
    uc = next8(ws.m += 7);
    CHECK(2, ws.m == 0x1307u && uc == 8);
    uc = diff8(--uis[1], 3);
    CHECK(3, uis[1] == 0xFFFEu && uc == 0xFB);
    uc = five * ++ws.m;
    CHECK(4, ws.m == 0x1308u && uc == 40);
    sc = (signed char)-3 * (uis[1] ^= 5);
    CHECK(5, uis[1] == 0xFFFBu && sc == 15);
    uc = next8(uis[0]--);
    CHECK(6, uis[0] == 0xFFFFu && uc == 1);
    e2e_finish();
    return 0;
}
