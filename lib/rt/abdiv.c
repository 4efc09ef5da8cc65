/* Run-time routine of the code generator: see divmod.tpl. */
#define DM_NAME __abdiv
#define DM_BYTES 1
#define DM_SIGNED
#include "divmod.tpl"
