/* e2e: runs=always the built-in delays and no-ops as start-up code uses
   them: short, medium and long constant delays between port writes, in a
   loop and in a function, with the values around them kept */
#include <qel.h>
#include "e2e.h"

#define XTAL_FREQ 4000000UL
#define delay_us(x) __delay((x) * (XTAL_FREQ / 4000000UL))
#define delay_ms(x) __delay((x) * (XTAL_FREQ / 4000UL))

volatile unsigned char out;

static void pulse(unsigned char n)
{
    while (n--) {
        out = 1;
        __nop();
        out = 0;
        delay_us(5);
    }
}

int main(void)
{
    unsigned char a = 0x5A, i;
    unsigned int b = 0x1234;
    unsigned long c = 0xDEADBEEFUL;

    __nop();
    NOP();
    __delay(1);
    __delay(2);
    __delay(3);
    delay_us(10);
    CHECK(1, a == 0x5A && b == 0x1234 && c == 0xDEADBEEFUL);
    delay_us(250);
    delay_us(777);
    CHECK(2, a == 0x5A && b == 0x1234 && c == 0xDEADBEEFUL);
    delay_ms(20);
    CHECK(3, a == 0x5A && b == 0x1234 && c == 0xDEADBEEFUL);
    for (i = 0; i < 5; i++) {
        __delay(100);
        b++;
    }
    CHECK(4, b == 0x1239);
    pulse(3);
    CHECK(5, out == 0);
    e2e_finish();
    return 0;
}
