/* Data EEPROM write on Qel12: a wait for the end of the write before (WR
   clears itself), then WREN set on its own and WR set after it; the chip has
   no unlock register, so the write enable is what guards a write. The write
   goes on while the program runs. Interrupts stay as they are. */
extern volatile unsigned char EEADR;
extern volatile unsigned char EEDATA;
extern volatile unsigned char EECON;

void eeprom_write(unsigned char address, unsigned char value)
{
    while (EECON & 0x02)
        ;
    EEADR = address;
    EEDATA = value;
    EECON |= 0x04; /* WREN */
    EECON |= 0x02; /* WR */
    EECON &= ~0x04;
}
