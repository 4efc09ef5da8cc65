/* The guarded group holds a string with a comment opener: read again with
   the group skipped, the opener starts a comment that runs to the end. */
#include "inc/guard_string.h"
#include "inc/guard_string.h"
end
