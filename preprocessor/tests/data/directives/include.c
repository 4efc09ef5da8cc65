#define HEADER "inc/a.h"
#include HEADER
#include "inc/a.h" tail text
#include "inc/guarded.h"
#include "inc/guarded.h"
end GUARD
