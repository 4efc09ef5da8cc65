/* sprintf for a program whose formats hold no conversion (see printf.c). */
#define SPRINTF
#include "../doprnt.c"
