// Stand-ins for services that other parts of the code generator provide;
// each yields to the real definition when both are linked.
#include "banktrack.h"
#include "simplify.h"

#define WEAK __attribute__((weak))

WEAK void bankAtCall(ExprNode *) {}
WEAK void bankAfterCall(ExprNode *) {}

WEAK ExprNode *simplify(ExprNode *tree) { return tree; }
WEAK ExprNode *simplifyTree(ExprNode *tree) { return tree; }
