/* Run-time routine of the code generator: see divmod.tpl. */
#define DM_NAME __aldiv
#define DM_BYTES 4
#define DM_SIGNED
#include "divmod.tpl"
