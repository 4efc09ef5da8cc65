/* Data EEPROM write: the unlock sequence, then the write (WR clears itself
   when it is done). Interrupts stay as they are; a program whose interrupt
   code uses the EEPROM disables them around the call. */
extern volatile unsigned char EEADRL;
extern volatile unsigned char EEDATL;
extern volatile unsigned char EECON1;
extern volatile unsigned char EECON2;

void eeprom_write(unsigned char address, unsigned char value)
{
    while (EECON1 & 0x02)
        ;
    EEADRL = address;
    EEDATL = value;
    EECON1 |= 0x04; /* WREN */
    EECON2 = 0x55;
    EECON2 = 0xAA;
    EECON1 |= 0x02; /* WR */
    EECON1 &= ~0x04;
}
