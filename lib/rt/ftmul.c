/* Run-time routine of the code generator: see fpcore.h. */
#define FP_NAME __ftmul
#include "fpcore.h"
#include "fpmul.tpl"
