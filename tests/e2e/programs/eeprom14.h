/* The data EEPROM program of eeprom14a.c and eeprom14d.c. */
#include <qel.h>
#include "e2e.h"

__EEPROM_DATA(0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88);

static void run(void)
{
    unsigned char i, sum;

    CHECK(1, eeprom_read(0) == 0x11 && eeprom_read(7) == 0x88);
    eeprom_write(8, 0xA5);
    CHECK(2, eeprom_read(8) == 0xA5);
    EEPROM_WRITE(0x7F, 0x3C);
    CHECK(3, EEPROM_READ(0x7F) == 0x3C);
    for (i = 0; i < 4; i++)
        eeprom_write(0x40 + i, (unsigned char)(i * 17 + 1));
    sum = 0;
    for (i = 0; i < 4; i++)
        sum += EEPROM_READ(0x40 + i);
    CHECK(4, sum == 1 + 18 + 35 + 52);
    e2e_finish();
}
