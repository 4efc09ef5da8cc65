/* Run-time routine of the code generator: see fpcore.h. */
#define FP_WIDE
#define FP_NAME __fltoat
#define FP_INT short long
#define FP_UINT unsigned short long
#include "fpcore.h"
#include "fptoint.tpl"
