/* Headers included again: those wholly guarded read as nothing while their
   macro is defined, the others are read each time. */
#include "inc/guard_plain.h"
#include "inc/guard_plain.h"
#include "inc/../inc/guard_plain.h"
#pragma after_plain
#include "inc/guard_if.h"
#include "inc/guard_if.h"
use PLAIN IFG
#undef GUARD_PLAIN
#include "inc/guard_plain.h"
#include "inc/guard_plain.h"
#include "inc/guard_tail.h"
#include "inc/guard_tail.h"
#include "inc/guard_else.h"
#include "inc/guard_else.h"
#line 200
#include "inc/guard_plain.h"
end __LINE__
