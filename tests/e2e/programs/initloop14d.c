/* e2e: families=qel14 chip=QL14D84 runs=always
   A Qel14 chip without common RAM whose lowest RAM offset in each bank is
   0x20: the start-up's initialise loop keeps the address after the data in
   the byte below btemp, which was 0x1F there (no RAM: the simulator stopped
   at the first write; random-program seed 532). That byte is now reserved
   with btemp's. */
#include "e2e.h"

unsigned char fill0[60];
long la[6] = {1L, -2L, 300000L, -400000L, 0x12345678L, 7L};
int wa[8] = {10, -20, 30, -40, 500, -600, 7000, -8000};
unsigned char ba[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
unsigned int sum;

int main(void)
{
    unsigned char i;
    long s = 0;
    for (i = 0; i < 6; i++)
        s += la[i];
    CHECK(1, s == 0x12345678L + 1 - 2 + 300000L - 400000L + 7);
    sum = 0;
    for (i = 0; i < 8; i++)
        sum += (unsigned int)wa[i];
    CHECK(2, (int)sum == 10 - 20 + 30 - 40 + 500 - 600 + 7000 - 8000);
    sum = 0;
    for (i = 0; i < 12; i++)
        sum += ba[i];
    CHECK(3, sum == 78);
    fill0[0] = 1;
    fill0[59] = 2;
    CHECK(4, fill0[0] + fill0[59] == 3);
    e2e_finish();
}
