/* Run-time routine of the code generator: see fpcore.h. */
#define FP_NAME __lbtoft
#define FP_INT unsigned char
#define FP_UINT unsigned char
#include "fpcore.h"
#include "fpfromint.tpl"
