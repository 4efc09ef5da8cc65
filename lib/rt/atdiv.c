/* Run-time routine of the code generator: see divmod.tpl. */
#define DM_NAME __atdiv
#define DM_BYTES 3
#define DM_SIGNED
#include "divmod.tpl"
