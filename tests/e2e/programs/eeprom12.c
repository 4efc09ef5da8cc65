/* e2e: families=qel12 chip=QL12E25 runs=always
   Data EEPROM on a Qel12 chip through the library routines and the qel.h
   macros: the chip starts erased (its EEPROM has no place in the HEX image),
   writes wait for the one before, reads wait for a write still going on. */
#include <qel.h>
#include "e2e.h"

unsigned char buffer[4];

void main(void)
{
    unsigned char i, sum;

    CHECK(1, eeprom_read(0) == 0xFF && EEPROM_READ(0x3F) == 0xFF);

    eeprom_write(8, 0xA5);
    CHECK(2, eeprom_read(8) == 0xA5);            /* waits for the write */
    EEPROM_WRITE(9, 0x5A);
    EEPROM_WRITE(0x3F, 0x3C);                    /* back to back */
    CHECK(3, EEPROM_READ(9) == 0x5A && EEPROM_READ(0x3F) == 0x3C);

    for (i = 0; i < 4; i++)
        eeprom_write(0x20 + i, (unsigned char)(i * 17 + 1));
    sum = 0;
    for (i = 0; i < 4; i++) {
        buffer[i] = EEPROM_READ(0x20 + i);
        sum += buffer[i];
    }
    CHECK(4, buffer[0] == 1 && buffer[3] == 52 && sum == (unsigned char)(4 + 17 * 6));
    CHECK(5, eeprom_read(7) == 0xFF && eeprom_read(8) == 0xA5);  /* others untouched */
    e2e_finish();
}
