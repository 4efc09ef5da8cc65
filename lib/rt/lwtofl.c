/* Run-time routine of the code generator: see fpcore.h. */
#define FP_WIDE
#define FP_NAME __lwtofl
#define FP_INT unsigned int
#define FP_UINT unsigned int
#include "fpcore.h"
#include "fpfromint.tpl"
