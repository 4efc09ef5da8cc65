/* Run-time routine of the code generator: see divmod.tpl. */
#define DM_NAME __lwmod
#define DM_BYTES 2
#define DM_MOD
#include "divmod.tpl"
