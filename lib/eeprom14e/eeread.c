/* Data EEPROM read, through the access registers of the chip header. */
extern volatile unsigned char EEADRL;
extern volatile unsigned char EEDATL;
extern volatile unsigned char EECON1;

unsigned char eeprom_read(unsigned char address)
{
    EEADRL = address;
    EECON1 |= 0x01; /* RD */
    return EEDATL;
}
