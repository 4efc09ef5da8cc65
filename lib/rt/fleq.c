/* Run-time routine of the code generator: see fpcore.h. */
#define FP_WIDE
#define FP_NAME __fleq
#include "fpcore.h"
#include "fpcmp.tpl"
