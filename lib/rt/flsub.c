/* Run-time routine of the code generator: see fpcore.h. */
#define FP_WIDE
#define FP_SUB
#define FP_NAME __flsub
#include "fpcore.h"
#include "fpaddsub.tpl"
