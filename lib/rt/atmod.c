/* Run-time routine of the code generator: see divmod.tpl. */
#define DM_NAME __atmod
#define DM_BYTES 3
#define DM_SIGNED
#define DM_MOD
#include "divmod.tpl"
