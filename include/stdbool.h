#ifndef _STDBOOL_H_
#define _STDBOOL_H_

/* A truth value in a byte (the compiler has no _Bool; the bit type packs
   eight truth values into a byte but cannot be a parameter or an
   automatic variable). */
#define bool unsigned char
#define true 1
#define false 0
#define __bool_true_false_are_defined 1

#endif
