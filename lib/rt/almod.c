/* Run-time routine of the code generator: see divmod.tpl. */
#define DM_NAME __almod
#define DM_BYTES 4
#define DM_SIGNED
#define DM_MOD
#include "divmod.tpl"
