/* Data EEPROM read, through the access registers of the chip header. */
extern volatile unsigned char EEADR;
extern volatile unsigned char EEDATA;
extern volatile unsigned char EECON1;

unsigned char eeprom_read(unsigned char address)
{
    EEADR = address;
    EECON1 |= 0x01; /* RD */
    return EEDATA;
}
