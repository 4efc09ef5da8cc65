/* Run-time routine of the code generator: see fpcore.h. */
#define FP_WIDE
#define FP_GE
#define FP_NAME __flge
#include "fpcore.h"
#include "fpcmp.tpl"
