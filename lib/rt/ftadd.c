/* Run-time routine of the code generator: see fpcore.h. */
#define FP_NAME __ftadd
#include "fpcore.h"
#include "fpaddsub.tpl"
