#ifndef _SETJMP_H_
#define _SETJMP_H_

/* The return addresses live in the chip's hardware stack, which a program
   can neither read nor set: a jump back into a function that has returned
   cannot be made on these chips. */
#error "setjmp and longjmp are not available on this target"

#endif
