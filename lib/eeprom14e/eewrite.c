/* Data EEPROM write: a wait for the end of the write before (WR clears
   itself), then the unlock sequence and the start of this one, which goes on
   while the program runs. Interrupts stay as they are; a program whose
   interrupt code uses the EEPROM disables them around the call. */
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
