/* Run-time routine of the code generator: see divmod.tpl. */
#define DM_NAME __ltmod
#define DM_BYTES 3
#define DM_MOD
#include "divmod.tpl"
