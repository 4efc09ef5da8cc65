/* Run-time routine of the code generator: see divmod.tpl. */
#define DM_NAME __awdiv
#define DM_BYTES 2
#define DM_SIGNED
#include "divmod.tpl"
