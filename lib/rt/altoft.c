/* Run-time routine of the code generator: see fpcore.h. */
#define FP_SIGNED
#define FP_NAME __altoft
#define FP_INT long
#define FP_UINT unsigned long
#include "fpcore.h"
#include "fpfromint.tpl"
