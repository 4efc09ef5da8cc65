/* e2e: runs=always
   Casts of constant expressions are worked out at the types the expression
   has (unsigned comparisons, divisions of negative values, products cut to
   int), as the program would at run time. */
#include "e2e.h"
volatile unsigned char g1; volatile int h1; volatile signed char s1; volatile long l1; volatile unsigned u1;
volatile unsigned long ul1; volatile int c1;
void main(void){
  g1 = (unsigned char)(200+100); CHECK(1, g1 == 44);
  h1 = (int)(70000L*2); CHECK(2, h1 == (int)0x22E0);
  s1 = (signed char)(0x80|1); CHECK(3, s1 == -127);
  c1 = (int)((unsigned long)0 < 2474408209ul); CHECK(4, c1 == 1);
  c1 = (int)(-1 < 0u); CHECK(5, c1 == 0);
  c1 = (int)(-1L < 0u); CHECK(6, c1 == 1);
  u1 = (unsigned)(65535u / 3u); CHECK(7, u1 == 21845);
  u1 = (unsigned)(-7 / 2); CHECK(8, u1 == 0xFFFD);
  u1 = (unsigned)(-7 % 2); CHECK(9, u1 == 0xFFFF);
  u1 = (unsigned)(0xFFFFu >> 4); CHECK(10, u1 == 0x0FFF);
  h1 = (int)(-32768 >> 4); CHECK(11, h1 == -2048);
  ul1 = (unsigned long)(0xFFFFFFFFul / 16ul); CHECK(12, ul1 == 0x0FFFFFFFul);
  l1 = (long)(300 * 300); CHECK(13, l1 == 24464);
  l1 = (long)(300L * 300); CHECK(14, l1 == 90000L);
  g1 = (unsigned char)~0; CHECK(15, g1 == 255);
  s1 = (signed char)(-200); CHECK(16, s1 == 56);
  g1 = (unsigned char)(sizeof(long) * 100); CHECK(18, g1 == 144);
  e2e_finish();
  for(;;);
}
