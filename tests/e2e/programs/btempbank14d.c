/* e2e: runs=always families=qel14 chip=QL14D84 options=--addrqual=require
   a Qel14 chip without common RAM keeps btemp in bank 0 (each other bank has
   its own bytes at that offset): a rule that writes its scratch byte there
   next to one operand and reads it next to another in another bank selects
   bank 0 for it (a bit-field stored from a value in another bank, signed
   byte, word, 24-bit and long comparisons of operands in two banks) */
#include "e2e.h"

struct B { unsigned b0 : 3; unsigned b1 : 7; };

bank1 struct B bf;
unsigned char src = 0x48;
bank1 signed char s1 = -5;
signed char s0 = 3;
bank1 int w1 = -300;
int w0 = 200;
bank1 short long t1 = -70000;
short long t0 = 70000;
bank1 long l1 = -100000L;
long l0 = 100000L;

int main(void)
{
    bf.b1 = src;
    CHECK(1, bf.b1 == 0x48 && bf.b0 == 0);
    bf.b0 = src;
    CHECK(2, bf.b0 == 0 && bf.b1 == 0x48);
    CHECK(3, s1 < s0 && s0 >= s1 && !(s1 > s0) && !(s0 <= s1));
    CHECK(4, w1 < w0 && w0 >= w1 && !(w1 > w0) && !(w0 <= w1));
    CHECK(5, t1 < t0 && t0 >= t1 && !(t1 > t0) && !(t0 <= t1));
    CHECK(6, l1 < l0 && l0 >= l1 && !(l1 > l0) && !(l0 <= l1));
    e2e_finish();
    return 0;
}
