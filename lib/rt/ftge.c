/* Run-time routine of the code generator: see fpcore.h. */
#define FP_GE
#define FP_NAME __ftge
#include "fpcore.h"
#include "fpcmp.tpl"
