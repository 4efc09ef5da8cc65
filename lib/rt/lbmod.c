/* Run-time routine of the code generator: see divmod.tpl. */
#define DM_NAME __lbmod
#define DM_BYTES 1
#define DM_MOD
#include "divmod.tpl"
