#include "targethooks.h"

#include "alert.h"
#include "exprnode.h"
#include "icode.h"
#include "symtypes.h"

namespace {
constexpr unsigned kMsgConflict = 687, kMsgEnumRange = 700;

const TypeNode *unqual(const TypeNode *t) { return (t && t->kind == 4 && t->inner) ? t->inner : t; }
uint32_t size(const ExprNode *n) {
    const TypeNode *t = n ? n->type : nullptr;
    if (t && t->kind == 4 && t->size == 0 && t->inner) t = t->inner;
    return t ? t->size : 0;
}
int cls(const ExprNode *n) {
    const TypeNode *t = n ? unqual(n->type) : nullptr;
    return t ? t->arith : 0;
}
}  // namespace

bool canSplitAssign(const ExprNode *assign) {
    const ExprNode *s = assign ? assign->right : nullptr;
    if (!s) return false;
    switch (s->op) {
    case OP_MOD: case OP_MUL: case OP_DIV: return false;
    case OP_ADD: case OP_SUB:
        if (size(s) == 4 && cls(s) != 3) return true;
        break;
    case OP_SHL: case OP_SHR:
        if (size(s) == 1) return s->right && s->right->op == OP_CONST && s->right->value == 1;
        break;
    default: break;
    }
    if (size(s) == 1 || cls(s) == 3) return false;
    while (s && s->op == OP_CONV) {
        if (cls(s) == 3) return false;
        s = s->left;
    }
    if (!s) return false;
    switch (s->op) {
    case OP_MUL: case OP_DIV: case OP_MOD: case OP_CALL: case OP_ID: case OP_CALLRESULT: return false;
    default: return true;
    }
}

int operandClass(const ExprNode *n, bool (*isConstAddr)(const ExprNode *)) {
    while (n && n->op == OP_CONV && n->left && cls(n) == cls(n->left) && size(n) <= size(n->left)) n = n->left;
    if (!n) return 0;
    if (n->op == OP_ADDR && n->left && n->left->op == OP_ID) return 12;
    uint32_t props = ic_op_props(static_cast<int>(n->op));
    if ((props & OPP_CONSTLIKE) || n->op == OP_FCONST) return 0;
    if (isConstAddr && isConstAddr(n)) return 1;
    if (n->op == OP_DEREF && n->left && n->left->op == OP_ADD && n->left->left && n->left->right &&
        n->left->left->op == OP_REG && n->left->right->op == OP_CONST)
        return 2;
    return static_cast<int>(props & 0xf);
}

bool leftIsFloat(const ExprNode *node) { return node && node->left && cls(node->left) == 3; }

int paramReg(uint32_t funcLocFlags, const TypeNode *paramType, int position) {
    if (funcLocFlags & (0x8000000 | 0x100)) return 0;
    return paramType && unqual(paramType)->size == 1 && position == 0 ? 1 : 0;
}

bool regCandidate(uint32_t mFlags, uint32_t locFlags, const TypeNode *type) {
    if ((mFlags & 0x100) || (locFlags & 0x8000000)) return false;
    return type && unqual(type)->size == 1;
}

void reportRegConflict(const RegisterSet *set) { alert_report(kMsgConflict, regSetText(set)); }

void enumSize(TypeNode *type, int32_t min, int32_t max) {
    if (!type) return;
    if (min < 0) {
        type->arith = 1;
        type->size = (min >= -128 && max <= 127) ? 1 : 2;
        if (max > 32767 || min < -32768) alert_report(kMsgEnumRange, static_cast<long>(min), static_cast<long>(max));
    } else {
        type->arith = 2;
        type->size = max <= 255 ? 1 : 2;
        if (max > 65535) alert_report(kMsgEnumRange, static_cast<long>(min), static_cast<long>(max));
    }
}

unsigned symSmallSize(const TypeNode *type) {
    uint32_t s = type ? unqual(type)->size : 0;
    return s <= 3 ? s : 0;
}
