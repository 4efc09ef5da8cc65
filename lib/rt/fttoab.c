/* Run-time routine of the code generator: see fpcore.h. */
#define FP_NAME __fttoab
#define FP_INT signed char
#define FP_UINT unsigned char
#include "fpcore.h"
#include "fptoint.tpl"
