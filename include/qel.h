#ifndef _QEL_H_
#define _QEL_H_

/* The target's own header: the chip's special function registers (through
   the header of the chip that the compiler was told to build for), the
   built-in operations, interrupt control and data EEPROM access. */

#include <qelchip.h>

/* Built-ins that the code generator writes in place of a call. */
extern void _nop(void);
extern void _delay(unsigned long cycles);
#pragma inline(_nop)
#pragma inline(_delay)

/* One instruction cycle of nothing. */
#define __nop() _nop()
#define NOP() _nop()
/* A delay of exactly n instruction cycles; n must be a constant. */
#define __delay(n) _delay(n)

#define CLRWDT() asm("clrwdt")
#define SLEEP() asm("sleep")

#ifndef _QEL12
/* Interrupts: global enable in intcon. */
#define ei() asm("bsf 11,7")
#define di() asm("bcf 11,7")
#endif

/* Data EEPROM (chips that have it). The routines live in the EEPROM library
   of the chip's family; they use the access registers of the chip header. */
#if _EEPROMSIZE > 0
extern unsigned char eeprom_read(unsigned char address);
extern void eeprom_write(unsigned char address, unsigned char value);
#define EEPROM_READ(a) eeprom_read(a)
#define EEPROM_WRITE(a, v) eeprom_write((a), (v))
#endif

/* Eight bytes of initial EEPROM contents, placed in the chip's EEPROM image
   in the order the macro is used. */
#define __EEPROM_DATA(a, b, c, d, e, f, g, h) \
    asm("\tpsect eeprom_data,class=EEDATA,delta=2,space=2"); \
    asm("\tdb\t" #a "," #b "," #c "," #d "," #e "," #f "," #g "," #h)

/* Configuration words and ID locations, each written at file level once in
   the program. The chip header names the settings of each configuration word
   (WDTDIS, HS, ...); combine the settings of one word with "&":
       __CONFIG(WDTDIS & HS);            the first (or only) word
       __CONFIG2(LVPDIS);                word 2 of a chip with several
       __IDLOC(1F3A);                    four ID locations, one hex digit each
       __IDLOC7(0x12, 0x34, 0x56, 0x7F); four ID locations of 7 bits each
   The value is read by the assembler after the preprocessor has replaced the
   names: plain numbers and the operators & | ^ ~ << >> + - only (no U or L
   suffixes). A word the chip does not have, or a value wider than the chip's
   words (or than a location's digit or 7 bits), stops the compilation at the
   macro's line with an invalid dimension of an array named for the word and
   the fault (__CONFIG2_no_such_word, __CONFIG1_value_too_wide, ...); a word or
   the ID locations set twice stop the link (the psect does not fit). */
#define ___QSTR1(x) #x
#define ___QSTR(x) ___QSTR1(x)
#define ___CONFIG_WORD(n, psect, x) \
    extern char __CONFIG##n##_no_such_word[(n) <= _CONFIG_WORDS ? 1 : -1]; \
    extern char __CONFIG##n##_value_too_wide[((x) & ~(long)_CONFIG_MASK) == 0 ? 1 : -1]; \
    asm("\tpsect " psect ",class=CONFIG,delta=2,limit=" ___QSTR(_CONFIG_ADDR) "+" #n); \
    asm("\tdw\t" ___QSTR(x))
#define __CONFIG(x) ___CONFIG_WORD(1, "config", x)
#define __CONFIG1(x) ___CONFIG_WORD(1, "config", x)
#define __CONFIG2(x) ___CONFIG_WORD(2, "config2", x)
#define __CONFIG3(x) ___CONFIG_WORD(3, "config3", x)
#define __CONFIG4(x) ___CONFIG_WORD(4, "config4", x)
#define __CONFIG5(x) ___CONFIG_WORD(5, "config5", x)

#define ___IDLOC_WORDS(a, b, c, d) \
    extern char __IDLOC_no_such_locations[_IDLOC_WORDS >= 4 ? 1 : -1]; \
    asm("\tpsect idloc,class=IDLOC,delta=2"); \
    asm("\tdw\t" ___QSTR(a) "," ___QSTR(b) "," ___QSTR(c) "," ___QSTR(d))
#define ___IDLOC_HEX(v) \
    extern char __IDLOC_value_too_wide[(v) <= 0xFFFFL ? 1 : -1]; \
    ___IDLOC_WORDS(((v) >> 12) & 15, ((v) >> 8) & 15, ((v) >> 4) & 15, (v) & 15)
#define __IDLOC(digits) ___IDLOC_HEX(0x##digits)
#define __IDLOC7(a, b, c, d) \
    extern char __IDLOC_value_too_wide[(((a) | (b) | (c) | (d)) & ~0x7FL) == 0 ? 1 : -1]; \
    ___IDLOC_WORDS(a, b, c, d)

#endif
