/* e2e: runs=always the optimised text of a function drops stores into its
   temporaries that no path reads, reloads of W from them, and writes a
   zero byte of a constant as a clear: temporaries read after a call, after
   both arms of a branch and in a loop, and constants with zero bytes
   stored and compared at once */
#include "e2e.h"

struct B {
    unsigned b0 : 3;
    unsigned b1 : 7;
};
struct B bf;
volatile unsigned char k = 7;
signed char g4 = -2;
unsigned long a0[3] = {4294967294UL, 5, 3540428119UL};
unsigned long lv;
short long tv;
int iv;

static unsigned char pick(unsigned char v) { return (unsigned char)(v + 1u); }

static int mix(int a, int b) { return a * 3 - b; }

int main(void)
{
    unsigned char i;
    int acc = 0;
    bf.b0 = 5;
    bf.b1 = 100;
    /* an index formed in a temporary from a routine's result */
    a0[(unsigned char)(k % 3u)] = 9;
    CHECK(1, a0[1] == 9);
    /* a widened value kept over a call of the program's own */
    iv = (int)g4 + mix((int)bf.b1, (int)pick(k));
    CHECK(2, iv == -2 + 300 - 8);
    /* temporaries read after either arm of a condition */
    iv = ((int)(bf.b1 / ((bf.b0 & 7) + 1)) > (int)g4 ? (int)bf.b0 : (int)bf.b1) + (int)(k % 3u);
    CHECK(3, iv == 5 + 1);
    /* a constant whose upper bytes are zero, compared at once */
    lv = 1;
    CHECK(4, lv == 1UL);
    lv = 0x00FF0000UL;
    CHECK(5, lv != 0 && (unsigned char)(lv >> 16) == 0xFF && (unsigned int)lv == 0);
    tv = 0x000100L;
    CHECK(6, tv == 256);
    for (i = 0; i < 4; i++) {
        acc += mix((int)(a0[(unsigned char)(i + k) % 3u] & 7u), (int)i);
        tv = (short long)(a0[i % 3u] % 7u) + (short long)bf.b0;
    }
    CHECK(7, acc == mix(1, 0) + mix(7, 1) + mix(6, 2) + mix(1, 3));
    CHECK(8, tv == (short long)(4294967294UL % 7u) + 5);
    e2e_finish();
    return 0;
}
