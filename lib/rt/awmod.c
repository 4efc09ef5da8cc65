/* Run-time routine of the code generator: see divmod.tpl. */
#define DM_NAME __awmod
#define DM_BYTES 2
#define DM_SIGNED
#define DM_MOD
#include "divmod.tpl"
