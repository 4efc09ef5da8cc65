/* e2e: runs=always families=qel14 chip=QL14T12 interrupt=3000 an interrupt
   that comes while main has bank 1 selected on a chip whose bank 1 holds no
   RAM: the interrupt entry selects bank 0 before it saves W and gives the
   bank back on the way out */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;
volatile unsigned char OPTION_REG @ 0x81;
volatile unsigned char TRISB @ 0x86;

volatile unsigned char ticks;
unsigned char acc, cnt;
unsigned int rounds;

void interrupt isr(void)
{
    ticks++;
}

int main(void)
{
    unsigned char i = 0;

    INTCON |= 0x80;
    while (ticks == 0 && rounds < 5000u) {
        OPTION_REG = i;
        acc += OPTION_REG;          /* W carries the register's value */
        TRISB = acc;
        cnt += TRISB ^ i;
        i++;
        rounds++;
    }
    CHECK(1, ticks == 1);
    /* the same sums again, with no interrupt to come */
    {
        unsigned char a = 0, c = 0, k = 0;
        unsigned int r;
        for (r = 0; r < rounds; r++, k++) {
            a += k;
            c += a ^ k;
        }
        CHECK(2, a == acc && c == cnt);
    }
    CHECK(3, rounds > 10 && rounds < 5000u);
    e2e_finish();
}
