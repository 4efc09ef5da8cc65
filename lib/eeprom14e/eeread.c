/* Data EEPROM read, through the access registers of the chip header. A
   write still in progress (WR set) ends first: the EEPROM cannot be read
   while it writes. */
extern volatile unsigned char EEADRL;
extern volatile unsigned char EEDATL;
extern volatile unsigned char EECON1;

unsigned char eeprom_read(unsigned char address)
{
    while (EECON1 & 0x02)
        ;
    EEADRL = address;
    EECON1 |= 0x01; /* RD */
    return EEDATL;
}
