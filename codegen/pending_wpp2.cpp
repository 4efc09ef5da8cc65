// Weak stand-ins for operations of other phases (see pending_wpp2.h); each
// yields to the owner's definition when that joins the build.
#include "pending_wpp2.h"

#include "exprnode.h"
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
