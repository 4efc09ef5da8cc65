/* Run-time routine of the code generator: see fpcore.h. */
#define FP_NAME __fttolt
#define FP_INT unsigned short long
#define FP_UINT unsigned short long
#include "fpcore.h"
#include "fptoint.tpl"
