// Stand-ins for the bank tracker's call hooks until the whole-program
// phase provides them; each yields to the real definition.
#include "banktrack.h"

#define WEAK __attribute__((weak))

WEAK void bankAtCall(ExprNode *) {}
WEAK void bankAfterCall(ExprNode *) {}
