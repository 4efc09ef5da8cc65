// Weak stand-ins for operations of other phases (see pending_wpp2.h); each
// yields to the owner's definition when that joins the build.
#include "pending_wpp2.h"

#include "compile.h"
#include "exprnode.h"
#include "flow.h"
#include "genmar.h"
#include "icode.h"
#include "matcher.h"
#include "wpp.h"
#include "symtypes.h"
#include "vector.h"

__attribute__((weak)) CallGraphNode *callGraphNode(Symbol *) { return nullptr; }

__attribute__((weak)) ExprNode *simplify(ExprNode *tree) { return tree; }
__attribute__((weak)) ExprNode *simplifyTree(ExprNode *tree) { return tree; }
__attribute__((weak)) bool expandAssign(ExprNode *stmt, Vector *out) {
    if (stmt) vec_push(out, stmt);
    return false;
}
__attribute__((weak)) ExprNode *nodeRewrite(ExprNode *tree) { return tree; }
__attribute__((weak)) ExprNode *newOpNode(uint32_t op, ExprNode *left, ExprNode *right) {
    ExprNode *n = newOpNode0(op);
    n->left = left;
    n->right = right;
    n->type = left ? left->type : nullptr;
    return n;
}
__attribute__((weak)) ExprNode *fitConstant(ExprNode *constNode, TypeNode *type) {
    if (constNode) constNode->type = type;
    return constNode;
}

// Until the emission joins: every statement of every block, in a dry run
// when mode is nonzero.
__attribute__((weak)) void genFunctionCode(FuncInfo *info, int mode) {
    if (!info) return;
    bool saved = gen.dryRun;
    gen.dryRun = mode != 0;
    for (FlowBlock *b : info->blocks) {
        for (ExprNode *s : b->stmts) {
            if (s->op == OP_ASM) continue;
            gen.curSrcLine = s->srcLine;
            genStatement(s);
        }
    }
    gen.dryRun = saved;
}
__attribute__((weak)) void settleBankState(FuncInfo *) {}
