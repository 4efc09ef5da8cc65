/* Run-time routine of the code generator: see fpcore.h. */
#define FP_WIDE
#define FP_SIGNED
#define FP_NAME __abtofl
#define FP_INT signed char
#define FP_UINT unsigned char
#include "fpcore.h"
#include "fpfromint.tpl"
