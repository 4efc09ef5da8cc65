/* e2e: families=qel14,qel14e runs=always data EEPROM through the library
   routines and the qel.h macros: the initial contents from __EEPROM_DATA,
   writes that wait for the one before, read back at once */
#include <qel.h>
#include "e2e.h"

__EEPROM_DATA(0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88);

unsigned char buffer[8];

void main(void)
{
    unsigned char i, sum;

    CHECK(1, eeprom_read(0) == 0x11 && eeprom_read(7) == 0x88);
    CHECK(2, EEPROM_READ(3) == 0x44);
    CHECK(3, eeprom_read(8) == 0xFF);            /* erased */

    eeprom_write(8, 0xA5);
    CHECK(4, eeprom_read(8) == 0xA5);            /* waits for the write */
    EEPROM_WRITE(9, 0x5A);
    EEPROM_WRITE(0xFF, 0x3C);                    /* back to back */
    CHECK(5, EEPROM_READ(9) == 0x5A && EEPROM_READ(0xFF) == 0x3C);

    for (i = 0; i < 8; i++)
        eeprom_write(0x40 + i, (unsigned char)(i * 17 + 1));
    sum = 0;
    for (i = 0; i < 8; i++) {
        buffer[i] = EEPROM_READ(0x40 + i);
        sum += buffer[i];
    }
    CHECK(6, buffer[0] == 1 && buffer[7] == 120 && sum == (unsigned char)(8 + 17 * 28));
    CHECK(7, eeprom_read(0) == 0x11);            /* others untouched */
    e2e_finish();
}
