/* Run-time routine of the code generator: see fpcore.h. */
#define FP_WIDE
#define FP_NAME __fltoaw
#define FP_INT int
#define FP_UINT unsigned int
#include "fpcore.h"
#include "fptoint.tpl"
