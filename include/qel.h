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

/* The configuration word(s). */
#define __CONFIG(x) __config(#x)

#endif
