/* Data EEPROM read on Qel12, through the access registers of the chip
   header (EECON, EEADR, EEDATA). A write still in progress (WR set) ends
   first: the EEPROM cannot be read while it writes. */
extern volatile unsigned char EEADR;
extern volatile unsigned char EEDATA;
extern volatile unsigned char EECON;

unsigned char eeprom_read(unsigned char address)
{
    while (EECON & 0x02)
        ;
    EEADR = address;
    EECON |= 0x01; /* RD */
    return EEDATA;
}
