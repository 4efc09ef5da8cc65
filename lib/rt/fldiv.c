/* Run-time routine of the code generator: see fpcore.h. */
#define FP_WIDE
#define FP_NAME __fldiv
#include "fpcore.h"
#include "fpdiv.tpl"
