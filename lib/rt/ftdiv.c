/* Run-time routine of the code generator: see fpcore.h. */
#define FP_NAME __ftdiv
#include "fpcore.h"
#include "fpdiv.tpl"
