/* printf for a program whose formats hold no conversion: the compiler then
   builds no tailored printing code, and this plain form is taken from the
   library. */
#define PRINTF
#include "../doprnt.c"
