/* e2e: runs=always the port pins and direction bits the chip headers name read and write their registers */
#include <qel.h>
#include "e2e.h"
unsigned char r1, r2;
int main(void)
{
#ifdef _QEL12
    GPIO = 0;
    GP3 = 1; GP0 = 1;
    r1 = GPIO;
    GP3 = 0;
    r2 = GPIO;
    CHECK(1, r1 == 0x09 && r2 == 0x01);
    CHECK(2, GP0 && !GP1);
#else
    TRISB = 0xFF;
    TRISB0 = 0; TRISB7 = 0;
    r1 = TRISB;
    PORTB = 0;
    RB1 = 1; RB6 = 1;
    r2 = PORTB;
    RC2 = 1;
    CHECK(1, r1 == 0x7E && r2 == 0x42);
    CHECK(2, RB1 && !RB0 && RC2 && PORTC == 4);
    if (RB6) RA0 = 1;
    CHECK(3, PORTA == 1);
#endif
    e2e_finish();
}
