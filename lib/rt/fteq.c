/* Run-time routine of the code generator: see fpcore.h. */
#define FP_NAME __fteq
#include "fpcore.h"
#include "fpcmp.tpl"
