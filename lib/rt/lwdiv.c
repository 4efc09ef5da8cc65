/* Run-time routine of the code generator: see divmod.tpl. */
#define DM_NAME __lwdiv
#define DM_BYTES 2
#include "divmod.tpl"
