/* Run-time routine of the code generator: see fpcore.h. */
#define FP_NAME __lltoft
#define FP_INT unsigned long
#define FP_UINT unsigned long
#include "fpcore.h"
#include "fpfromint.tpl"
