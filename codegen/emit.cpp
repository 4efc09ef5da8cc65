#include "emit.h"

EmitState &emitstate() {
    static EmitState s;
    return s;
}

void emitstate_reset() { emitstate() = EmitState{}; }

void emitStatement(ExprNode *) {}
void emitTree(ExprNode *) {}
void emitTemplate(ExprNode *, const char *, int) {}
const char *expandRuleText(ExprNode *, const char *text) { return text; }
uint32_t floatBits(double, uint32_t) { return 0; }
