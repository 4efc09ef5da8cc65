/* Run-time routine of the code generator: see divmod.tpl. */
#define DM_NAME __llmod
#define DM_BYTES 4
#define DM_MOD
#include "divmod.tpl"
