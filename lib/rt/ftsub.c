/* Run-time routine of the code generator: see fpcore.h. */
#define FP_SUB
#define FP_NAME __ftsub
#include "fpcore.h"
#include "fpaddsub.tpl"
