/* e2e: runs=always offsets added to pointers whose targets are short: the
   offset is computed in a byte (signed or unsigned) and widened for the
   addition, forwards and backwards from a pointer into the middle of an
   array in data memory or in program memory; and objects at fixed
   addresses reached through constant pointers */
#include "e2e.h"

unsigned char a[10];
const unsigned char t[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
volatile int k = 3;
volatile unsigned char u = 2;
volatile long big = 4;
/* Reserved here, reached below through constant pointers. */
volatile unsigned char cell[4] @ 0x30;
struct pair { unsigned char lo, hi; };

static unsigned char at(const unsigned char *p, int i) { return p[i + 1]; }
static unsigned char atu(const unsigned char *p, unsigned char n) { return *(p + n * 2); }
static unsigned char atl(const unsigned char *p, long n) { return p[n - 1]; }

int main(void)
{
    unsigned char i;
    for (i = 0; i < 10; i++)
        a[i] = i + 20;
    CHECK(1, at(a, k) == 24 && at(t, k) == 4);
    CHECK(2, at(a + 8, -k) == 26 && at(t + 10, -k - 2) == 6);
    CHECK(3, atu(a, u) == 24 && atu(t + 1, u) == 5);
    CHECK(4, atl(a, big) == 23 && atl(t + 6, -big) == 1);
    *(volatile unsigned char *)0x30 = 0x5A;
    *(volatile unsigned int *)0x32 = 0x1234;
    CHECK(5, cell[0] == 0x5A && cell[2] == 0x34 && cell[3] == 0x12);
    CHECK(6, *(volatile unsigned int *)0x32 == 0x1234);
    *(volatile unsigned char *)0x30 += 3;
    CHECK(7, *(volatile unsigned char *)0x30 == 0x5D && *(const unsigned char *)0x30 == 0x5D);
    CHECK(8, ((volatile struct pair *)0x32)->hi == 0x12);
    ((volatile struct pair *)0x32)->lo = 7;
    CHECK(9, *(volatile unsigned int *)0x32 == 0x1207 && cell[2] == 7);
    e2e_finish();
    return 0;
}
