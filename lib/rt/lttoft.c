/* Run-time routine of the code generator: see fpcore.h. */
#define FP_NAME __lttoft
#define FP_INT unsigned short long
#define FP_UINT unsigned short long
#include "fpcore.h"
#include "fpfromint.tpl"
