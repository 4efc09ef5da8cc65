/* Run-time routine of the code generator: see fpcore.h. */
#define FP_SIGNED
#define FP_NAME __attoft
#define FP_INT short long
#define FP_UINT unsigned short long
#include "fpcore.h"
#include "fpfromint.tpl"
