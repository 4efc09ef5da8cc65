/* Run-time routine of the code generator: see divmod.tpl. */
#define DM_NAME __abmod
#define DM_BYTES 1
#define DM_SIGNED
#define DM_MOD
#include "divmod.tpl"
