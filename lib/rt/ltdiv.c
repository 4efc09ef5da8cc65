/* Run-time routine of the code generator: see divmod.tpl. */
#define DM_NAME __ltdiv
#define DM_BYTES 3
#include "divmod.tpl"
