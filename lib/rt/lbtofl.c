/* Run-time routine of the code generator: see fpcore.h. */
#define FP_WIDE
#define FP_NAME __lbtofl
#define FP_INT unsigned char
#define FP_UINT unsigned char
#include "fpcore.h"
#include "fpfromint.tpl"
