/* Run-time routine of the code generator: see divmod.tpl. */
#define DM_NAME __lldiv
#define DM_BYTES 4
#include "divmod.tpl"
