/* Run-time routine of the code generator: see fpcore.h. */
#define FP_WIDE
#define FP_SIGNED
#define FP_NAME __awtofl
#define FP_INT int
#define FP_UINT unsigned int
#include "fpcore.h"
#include "fpfromint.tpl"
