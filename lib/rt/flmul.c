/* Run-time routine of the code generator: see fpcore.h. */
#define FP_WIDE
#define FP_NAME __flmul
#include "fpcore.h"
#include "fpmul.tpl"
