/* Run-time routine of the code generator: see divmod.tpl. */
#define DM_NAME __lbdiv
#define DM_BYTES 1
#include "divmod.tpl"
