// The simplification driver and the pre-simplifier: source forms become the
// forms the code rules know (sizes, member access, calls with their
// arguments as assignments), then constants are folded and the main rules
// run until the tree stops changing.
#include "simplify.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "alert.h"
#include "exprnode.h"
#include "funcsyms.h"
#include "genmar.h"
#include "icode.h"
#include "opnode.h"
#include "symtypes.h"
#include "pointers.h"
#include "targethooks.h"
#include "treewalk.h"
#include "wholeprog_calls.h"

namespace {

constexpr unsigned kMsgConstJump = 757;
constexpr unsigned kMsgSizeZero = 761;
constexpr unsigned kMsgArrayCopyTooBig = 3530;
// The largest initialised automatic array copied at each entry. Automatic
// objects live in the banks of the compiled stack, so a larger one could not
// be placed at all even though the copy routines move more: it is refused
// with the advice to make it static.
constexpr uint32_t kMaxArrayCopy = 255;

TypeNode *withoutArrays(TypeNode *t) {
    TypeNode *u = typeUnqual(t);
    while (u != nullptr && u->kind == TK_ARRAY) {
        u = typeUnqual(u->inner);
    }
    return u;
}

bool isAggregate(TypeNode *t) {
    TypeNode *u = withoutArrays(t);
    return u != nullptr && u->kind == TK_STRUCT;
}

// Drops a same-size conversion of an operand where only the low bits of
// the operands matter.
ExprNode *dropSameSizeConv(ExprNode *conv) {
    if (conv == nullptr || conv->op != OP_CONV || conv->left == nullptr) {
        return conv;
    }
    ExprNode *x = conv->left;
    if (typeSize(conv->type) != typeSize(x->type)) return conv;
    uint8_t a = typeArith(conv->type);
    uint8_t b = typeArith(x->type);
    if (a == AC_NONE || b == AC_NONE || a > AC_UNSIGNED || b > AC_UNSIGNED) return conv;
    freeNode(conv->right);
    dropNode(conv);
    return x;
}

// ---- call lowering ----

struct CallLowering {
    ExprNode *call;
    ExprNode *args;     // the CALLARGS node
    Symbol *callee;
    Symbol *frame;      // the callee's parameter frame symbol
    uint32_t offset = 0;
    unsigned placed = 0;
};

bool isFunctionType(TypeNode *t) {
    TypeNode *u = typeUnqual(t);
    return u != nullptr && u->kind == TK_FUNCTION;
}

void lowerArgument(CallLowering &cl, ExprNode *arg) {
    TypeNode *valueType = nullptr;
    Symbol *target = cl.frame;
    if (cl.callee != nullptr && cl.placed < cl.callee->params.size()) {
        target = cl.callee->params[cl.placed];
        valueType = typeUnqual(target->type);
    } else {
        valueType = typeUnqual(arg->type);
        TypeNode *declared = nullptr;
        if (TypeNode *ft = cl.callee != nullptr ? typeUnqual(cl.callee->type) : nullptr;
            ft != nullptr && ft->kind == TK_FUNCTION && cl.placed < vec_size(ft->members)) {
            declared = typeUnqual(static_cast<TypeNode *>(vec_get(ft->members, cl.placed)));
        }
        if (cl.callee != nullptr && cl.callee->funcInfo == nullptr && declared != nullptr &&
            declared->kind == TK_POINTER && !isFunctionType(declared->inner) && valueType != nullptr &&
            valueType->kind == TK_POINTER) {
            // A declared pointer parameter of a function compiled apart: the
            // size that its body gives it there.
            uint32_t size = boundaryPointerSize(declared);
            if (typeSize(valueType) != size) {
                valueType = typeCopy(valueType);
                valueType->size = size;
            }
        } else if (valueType != nullptr && valueType->kind == TK_POINTER && !isFunctionType(valueType->inner) &&
                   typeSize(valueType) != 2) {
            // An unnamed pointer argument is passed in two bytes, the form
            // that holds any target: va_arg reads it so whatever each
            // caller's pointer size is. The assignment below widens it for
            // its targets.
            valueType = typeCopy(valueType);
            valueType->size = 2;
        }
    }
    unsigned reg = 0;
    if (target != cl.frame) {
        // The same choice the callee's parameter layout makes.
        reg = static_cast<unsigned>(paramReg(cl.callee->locFlags, target->type, static_cast<int>(cl.placed)));
    }
    ++cl.placed;
    ExprNode *dest;
    if (reg != 0) {
        dest = newNode();
        dest->op = OP_REG;
        dest->value = static_cast<int32_t>(reg);
        dest->type = valueType;
    } else {
        // The area is named with the argument's type, so that the bytes
        // of a wider argument are written at their own offsets.
        ExprNode *area = newIdNode(cl.frame);
        area->type = valueType;
        ExprNode *addr = newOpNode(OP_ADD, newOpNode(OP_ADDR, area, nullptr),
                                   newConst(static_cast<int32_t>(cl.offset)));
        dest = newOpNode(OP_DEREF, addr, nullptr);
        dest->type = valueType;
        cl.offset += typeSize(valueType);
    }
    // What the argument points to reaches the parameter.
    if (arg->targets != nullptr) {
        addPointerFlow(symPointerInfo(target), 1, static_cast<PointerInfo *>(arg->targets), arg->level);
    }
    bool pointerToPointer = target == cl.frame && typeIsPointer(arg->type) && valueType->kind == TK_POINTER;
    if (!pointerToPointer &&
        (typeSize(arg->type) != typeSize(valueType) || typeArith(arg->type) != typeArith(valueType))) {
        arg = convertTo(arg, valueType);
    }
    ExprNode *asg = newOpNode(OP_ASSIGN, dest, arg);
    vec_insert(cl.args->children, asg, 0);
}

void lowerArgList(CallLowering &cl, ExprNode *list) {
    while (list != nullptr) {
        switch (list->op) {
        case OP_COMMA: {
            ExprNode *l = list->left;
            ExprNode *r = list->right;
            dropNode(list);
            lowerArgList(cl, l);
            list = r;
            continue;
        }
        case OP_ARGS:
        case OP_ARGS1:
        case OP_ARGS2:
        case OP_ARGS3:
        case OP_ARGS4: {
            ExprNode *l = list->left;
            dropNode(list);
            list = l;
            continue;
        }
        case OP_SEQ: {
            vec_push(cl.call->children, list->left);
            ExprNode *r = list->right;
            dropNode(list);
            list = r;
            continue;
        }
        case OP_EMPTY:
            freeNode(list);
            return;
        default:
            lowerArgument(cl, list);
            return;
        }
    }
}

// The argument expressions of a call in their order; statements that must
// run first (OP_SEQ items) go to `before`.
void collectArguments(ExprNode *list, std::vector<ExprNode *> &args, std::vector<ExprNode *> &before) {
    while (list != nullptr) {
        switch (list->op) {
        case OP_COMMA: {
            ExprNode *l = list->left;
            ExprNode *r = list->right;
            dropNode(list);
            collectArguments(l, args, before);
            list = r;
            continue;
        }
        case OP_ARGS:
        case OP_ARGS1:
        case OP_ARGS2:
        case OP_ARGS3:
        case OP_ARGS4: {
            ExprNode *l = list->left;
            dropNode(list);
            list = l;
            continue;
        }
        case OP_SEQ: {
            before.push_back(list->left);
            ExprNode *r = list->right;
            dropNode(list);
            list = r;
            continue;
        }
        case OP_EMPTY:
            freeNode(list);
            return;
        default:
            args.push_back(list);
            return;
        }
    }
}

// A call through a pointer whose only value is null: no function receives
// the arguments or gives a result, so there is no parameter area to fill.
// The arguments are worked out for their effects, then the pointer is
// called through the function-pointer table like any other (its null entry
// holds the program there). A value that is used is 0 after the call (a
// structure is read at address 0): no code runs after the call anyway.
ExprNode *lowerNullCall(ExprNode *call, bool valueUsed) {
    gen.treeChanged = true;
    std::vector<ExprNode *> args, before;
    collectArguments(call->right, args, before);
    if (call->children != nullptr) {
        for (unsigned i = 0; i < vec_size(call->children); ++i)
            before.push_back(static_cast<ExprNode *>(vec_get(call->children, i)));
        vec_free(call->children);
        call->children = nullptr;
    }
    ExprNode *list = newOpNode(OP_CALLARGS, newOpNode0(OP_EMPTY), nullptr);
    list->left->type = typeVoid();
    list->callee = call->callee;
    call->right = list;
    // The result type as declared: a pointer result takes the type of the
    // callee's value, which this callee does not have.
    TypeNode *resultType = call->type;
    if (TypeNode *f = typeUnqual(call->left->type); f != nullptr && f->kind == TK_FUNCTION && f->inner != nullptr)
        resultType = f->inner;
    call->type = typeVoid();
    ExprNode *result = call;
    TypeNode *u = withoutArrays(resultType);
    if (valueUsed && u != nullptr && u != typeVoid()) {
        ExprNode *value;
        if (u->kind == TK_STRUCT) {
            value = newOpNode(OP_DEREF, convertTo(newConst(0), typeDerive(resultType, TK_POINTER)), nullptr);
            value->type = resultType;
        } else {
            // A pointer that no function gives a target has no size of its
            // own: the null it stands for is a byte.
            TypeNode *t = resultType;
            if (u->kind == TK_POINTER && typeSize(u) == 0) {
                t = typeCopy(u);
                t->size = 1;
            }
            value = convertTo(newConst(0), t);
        }
        result = newOpNode(OP_SEQ, call, value);
    }
    for (size_t i = args.size(); i-- > 0;) {
        if (nodeEffects(args[i]) != 0) result = newOpNode(OP_SEQ, args[i], result);
        else freeTree(args[i]);
    }
    for (ExprNode *b : before) result = newOpNode(OP_SEQ, b, result);
    return result;
}

ExprNode *lowerCall(ExprNode *call, bool valueUsed) {
    if (callsNullOnly(call)) return lowerNullCall(call, valueUsed);
    Symbol *callee = call->callee;
    Symbol *frame = callee != nullptr ? funcParamSym(callee) : nullptr;
    if (frame == nullptr) {
        // Without the callee's parameter area the arguments stay as written.
        return call;
    }
    gen.treeChanged = true;
    ExprNode *oldArgs = call->right;
    ExprNode *args = newOpNode(OP_CALLARGS, newOpNode0(OP_EMPTY), nullptr);
    args->left->type = typeVoid();
    args->callee = callee;
    call->right = args;
    if (call->children == nullptr) call->children = vec_new();
    CallLowering cl{call, args, callee, frame};
    lowerArgList(cl, oldArgs);
    symNoteUse(callee, static_cast<int>(cl.offset));
    callee->callArgBytes = std::max(callee->callArgBytes, cl.offset);
    // The ".." leaf stays as the operand of CALLARGS: every unary node keeps
    // its LEFT for the generic tree code.
    // Statements that must run before the call stand in front of it.
    ExprNode *result = call;
    for (unsigned i = 0; i < vec_size(call->children); ++i) {
        result = newOpNode(OP_SEQ, static_cast<ExprNode *>(vec_get(call->children, i)), result);
    }
    vec_free(call->children);
    call->children = nullptr;
    return result;
}

ExprNode *lowerVaStart(ExprNode *call) {
    Symbol *frame = gen.curFunc != nullptr ? funcParamSym(gen.curFunc) : nullptr;
    if (frame == nullptr) return call;
    freeTree(call);
    // The unnamed arguments follow the named ones placed in the area (the
    // callers lay them out in lowerArgument).
    uint32_t size = 0;
    int index = 0;
    for (Symbol *s : gen.curFunc->params) {
        if (paramReg(gen.curFunc->locFlags, s->type, index++) == 0) size += typeSize(s->type);
    }
    return newOpNode(OP_ADD, newOpNode(OP_ADDR, newIdNode(frame), nullptr), newConst(static_cast<int32_t>(size)));
}

ExprNode *lowerVaArg(ExprNode *call) {
    // ___va_arg(A, B): A the argument pointer, B a null pointer to the type
    // read.
    ExprNode *list = call->right;
    ExprNode *a = nullptr;
    ExprNode *b = nullptr;
    while (list != nullptr && (list->op == OP_ARGS || (list->op >= OP_ARGS1 && list->op <= OP_ARGS4))) {
        list = list->left;
    }
    if (list != nullptr && list->op == OP_COMMA) {
        a = list->left;
        b = list->right;
        while (b != nullptr && b->op == OP_COMMA) b = b->left;
    }
    if (a == nullptr || b == nullptr) return call;
    auto isArgs = [](const ExprNode *x) { return x->op == OP_ARGS || (x->op >= OP_ARGS1 && x->op <= OP_ARGS4); };
    while (a != nullptr && isArgs(a)) a = a->left;
    while (b != nullptr && isArgs(b)) b = b->left;
    if (a == nullptr || b == nullptr) return call;
    ExprNode *p = a->op == OP_ADDR ? a->left : a;
    while (p != nullptr && (p->op == OP_CONV || isArgs(p))) p = p->left;
    if (p == nullptr) return call;
    TypeNode *bp = typeUnqual(b->type);
    if (bp == nullptr || bp->kind != TK_POINTER || bp->inner == nullptr) return call;
    // An unnamed pointer argument takes two bytes (see lowerArgument).
    TypeNode *bt = typeUnqual(bp->inner);
    uint32_t step = bt != nullptr && bt->kind == TK_POINTER && !isFunctionType(bt->inner) ? 2 : typeSize(bp->inner);
    ExprNode *ptr = copyTree(p);
    freeTree(call);
    ExprNode *k = newConst(static_cast<int32_t>(step));
    k->type = typeNamed("x");
    return newOpNode(OP_POSTINC, ptr, k);
}

// ---- indirection of an address ----

ExprNode *derefOfAddr(ExprNode *n) {
    ExprNode *addr = n->left;
    ExprNode *x = addr->left;
    if (x->op == OP_CALL) {
        TypeNode *u = withoutArrays(x->type);
        if (u != nullptr && u->kind == TK_STRUCT && typeSize(u) == typeSize(n->type)) {
            x->type = n->type;
            x->targets = n->targets;
            dropNode(addr);
            dropNode(n);
            return x;
        }
    }
    if (isAggregate(x->type)) {
        ExprNode *last = x;
        if ((x->op == OP_SEQ || x->op == OP_CALLSEQ) && x->right != nullptr) last = x->right;
        if (last->op == OP_CALL || last->op == OP_CALLRESULT || x->op == OP_ASSIGN || x->op == OP_COND) {
            return n;
        }
    }
    if (x->op == OP_ID || x->op == OP_DEREF) {
        uint32_t s = typeSize(n->type);
        if (s != 0 && s <= typeSize(withoutArrays(x->type))) {
            x->type = n->type;
            if (n->targets != nullptr) x->targets = n->targets;
            dropNode(addr);
            dropNode(n);
            return x;
        }
        return n;
    }
    // Any other value: read it in the indirection's type.
    TypeNode *t = n->type;
    addr->op = OP_TYPE;
    addr->left = nullptr;
    addr->type = t;
    n->op = OP_CONV;
    n->left = x;
    n->right = addr;
    gen.treeChanged = true;
    return n;
}

// ---- member access ----

ExprNode *memberAccess(ExprNode *n) {
    ExprNode *x = n->left;
    ExprNode *k = n->right;
    Symbol *m = n->sym != nullptr ? n->sym : typeMember(x->type, static_cast<uint32_t>(k->value));
    if (m == nullptr) return n;
    TypeNode *memberType = n->type;
    // A pointer member keeps what it may point to (program memory or data).
    void *memberTargets = n->targets;
    int32_t memberLevel = n->level;
    uint32_t quals = typeQualBits(x->type);
    dropNode(n);
    freeNode(k);
    ExprNode *addr = newOpNode(OP_ADDR, x, nullptr);
    addr->type = typeDerive(quals != 0 ? typeQualify(typeUnqual(m->type), quals) : m->type, TK_POINTER);
    // The member's address has the size of the structure's own address: a
    // member reached through a pointer keeps that pointer's size (a const
    // member may lie in data memory too), else the size its targets need.
    addr->type = typeWithPointerSize(addr->type, static_cast<PointerInfo *>(addr->targets));
    if (x->op == OP_DEREF && x->left != nullptr && typeIsPointer(x->left->type)) {
        uint32_t want = typeSize(x->left->type);
        TypeNode *base = typeBase(addr->type);
        if (want != 0 && base != nullptr && base->kind == TK_POINTER && base->size != want) {
            addr->type = typeCopy(addr->type);
            typeBase(addr->type)->size = want;
        }
    }
    ExprNode *off = newConst(m->offset);
    off->type = typeNamed("ux");
    ExprNode *deref = newOpNode(OP_DEREF, newOpNode(OP_ADD, addr, off), nullptr);
    deref->type = memberType;
    if (memberTargets != nullptr) {
        deref->targets = memberTargets;
        deref->level = memberLevel;
    }
    if (!m->bitField) {
        return deref;
    }
    uint32_t bits = typeSize(memberType) * 8;
    if (m->bitWidth >= 2 && m->bitOffset + m->bitWidth > bits && bits != 0 && bits < 32) {
        deref->type = basicTypeFor(typeSize(memberType) * 2, AC_UNSIGNED);
    }
    ExprNode *bf = newOpNode(OP_BITFIELD, deref, nullptr);
    bf->bitfield = m;
    bf->type = memberType;
    return bf;
}

// ---- pointer subtraction ----

ExprNode *pointerDifference(ExprNode *n) {
    ExprNode *l = n->left;
    ExprNode *r = n->right;
    while (l->op == OP_CONV) l = l->left;
    while (r->op == OP_CONV) r = r->left;
    if (typeIsPointer(l->type) && typeIsPointer(r->type)) {
        n->targets = nullptr;
        return n;
    }
    if (typeIsPointer(l->type) && !typeIsPointer(r->type) && typeSize(n->left->type) < typeSize(n->right->type)) {
        n->right = convertTo(n->right, basicTypeFor(typeSize(n->left->type), typeArith(n->right->type)));
    }
    return n;
}

// An array assigned whole: the parser's copy of an automatic array's
// initialiser from its static image. It is copied as a structure of the same
// size, so the structure copy rules take it (inline for a few bytes, by a
// loop for more, through the run-time routine from a const image in program
// memory: the source keeps its qualifiers).
ExprNode *arrayAssign(ExprNode *n) {
    TypeNode *u = typeUnqual(n->type);
    if (u == nullptr || u->kind != TK_ARRAY || n->left == nullptr || n->right == nullptr) return n;
    uint32_t size = typeSize(u);
    if (size == 0) return n;
    if (size > kMaxArrayCopy) {
        // The statement is dropped: it is reported once, not again for
        // every pass over the function.
        alert_report_once(kMsgArrayCopyTooBig, size);
        freeTree(n);
        ExprNode *e = newOpNode0(OP_EMPTY);
        e->type = typeVoid();
        return e;
    }
    TypeNode *block = typeNewAggregate(TK_STRUCT);
    block->size = size;
    block->alignMask = 0;
    for (ExprNode *x : {n, n->left, n->right}) {
        uint32_t q = typeQualBits(x->type);
        x->type = q != 0 ? typeQualify(block, q) : block;
    }
    return n;
}

}  // namespace

ExprNode *presimplifyNode(void *ctx, ExprNode *n, bool, bool, bool) {
    uint32_t p = ic_op_props(static_cast<int>(n->op));
    if (p & OPP_LOW_BITS) {
        n->left = dropSameSizeConv(n->left);
        if ((p & OPP_ARITY) == OPP_BINARY) n->right = dropSameSizeConv(n->right);
    }
    switch (n->op) {
    case OP_SIZEOF:
        return foldSizeof(n);
    case OP_ADDR: {
        ExprNode *x = n->left;
        if (x->op == OP_DEREF) {
            ExprNode *ptr = x->left;
            // The address of what a pointer points to is the pointer; one
            // narrower than the address (a pointer shrunk to one byte, its
            // member's address typed before the sizes were known) is
            // widened to it. One wider (the address sized from its targets
            // before the pointer variable it is worked out from was) keeps
            // its own size: its operands have it.
            bool widen = typeIsPointer(ptr->type) && typeIsPointer(n->type) && typeSize(ptr->type) != 0 &&
                         typeSize(ptr->type) < typeSize(n->type);
            TypeNode *t = n->type;
            if (typeIsPointer(ptr->type) && typeIsPointer(t) && typeSize(ptr->type) > typeSize(t) &&
                typeBase(t) != nullptr && typeBase(t)->kind == TK_POINTER) {
                const uint32_t keep = typeSize(ptr->type);
                t = typeCopy(t);
                typeBase(t)->size = keep;
            }
            dropNode(x);
            dropNode(n);
            if (widen) return convertTo(ptr, t);
            ptr->type = t;
            return ptr;
        }
        if (x->op == OP_ID && x->sym != nullptr) {
            TypeNode *u = typeUnqual(x->sym->type);
            if (u != nullptr && u->kind == TK_FUNCTION) x->sym->locFlags |= 0x100;
        }
        return n;
    }
    case OP_CALL: {
        ExprNode *callee = n->left;
        if (callee->op == OP_ID && callee->sym != nullptr) {
            Symbol *s = callee->sym;
            s->locFlags |= 0x20000000u;
            if ((s->locFlags & 0x800) && s->name != nullptr) {
                const char *name = s->name;
                if (std::string_view(name) == "___va_start" || std::string_view(name) == "_va_start")
                    return lowerVaStart(n);
                if (std::string_view(name) == "___va_arg" || std::string_view(name) == "_va_arg")
                    return lowerVaArg(n);
                // The built-in delay keeps its constant count as the call's
                // operand: a code rule writes the loops in place of the call.
                if (std::string_view(name) == "__delay") return n;
            }
        }
        if (n->right != nullptr && n->right->op == OP_CALLARGS) return n;
        // A function returning bit returns a byte of 0 or 1: its value is
        // read as that byte and taken as a truth value.
        if (n != ctx && isBitType(n->type)) {
            TypeNode *bitType = n->type;
            n->type = typeNamed("uc");
            ExprNode *byte = lowerCall(n, true);
            ExprNode *truth = newOpNode(OP_NE, byte, newTypedConst(0, byte->type));
            truth->type = bitType;
            return truth;
        }
        // A call that is the whole statement (simplifyTree passes the
        // statement as the context) leaves no value.
        return lowerCall(n, n != ctx);
    }
    case OP_DEREF:
        if (n->left->op == OP_ADDR) return derefOfAddr(n);
        return n;
    case OP_SUB:
        return pointerDifference(n);
    case OP_CONV:
        return foldConvert(n);
    case OP_MEMBER:
        return memberAccess(n);
    case OP_ASSIGN:
        return arrayAssign(n);
    default:
        return n;
    }
}

namespace {

bool isIntegerType(TypeNode *t) {
    if (t == nullptr || typeIsPointer(t)) return false;
    uint8_t a = typeArith(t);
    uint32_t size = typeSize(t);
    return (a == AC_SIGNED || a == AC_UNSIGNED) && size >= 1 && size <= 4;
}

}  // namespace

bool divisionInOtherType(TypeNode *object, const ExprNode *divisor) {
    if (divisor == nullptr) return false;
    TypeNode *tl = typeUnqual(object);
    TypeNode *tr = typeUnqual(divisor->type);
    if (!isIntegerType(tl) || !isIntegerType(tr)) return false;
    const uint32_t sl = typeSize(tl), sr = typeSize(tr);
    const uint8_t al = typeArith(tl), ar = typeArith(tr);
    // The parser widens the divisor to that type, never narrows it.
    if (sr < sl || (sr == sl && ar == al)) return false;
    const ExprNode *k = divisor;
    while (k != nullptr && k->op == OP_CONV) k = k->left;
    if (k != nullptr && k->op == OP_CONST && (ar == AC_SIGNED || al == AC_UNSIGNED)) {
        const int64_t v = k->value;
        const int64_t most = al == AC_SIGNED ? (int64_t{1} << (8 * sl - 1)) - 1 : (int64_t{1} << (8 * sl)) - 1;
        if (v >= 1 && v <= most) return false;
    }
    return true;
}

bool floatIntoInteger(TypeNode *object, const ExprNode *y) {
    return y != nullptr && isIntegerType(typeUnqual(object)) && typeArith(y->type) == AC_FLOAT &&
           !typeIsPointer(y->type);
}

ExprNode *opAssignValue(uint32_t op, ExprNode *x, ExprNode *y, TypeNode *type) {
    if (((op == OP_DIV || op == OP_MOD) && divisionInOtherType(type, y)) ||
        ((op == OP_ADD || op == OP_SUB || op == OP_MUL || op == OP_DIV) && floatIntoInteger(type, y))) {
        // The operation in y's type, the result cut to x's.
        TypeNode *wide = typeUnqual(y->type);
        ExprNode *value = newOpNode(op, convertTo(x, wide), y);
        value->type = wide;
        return convertTo(value, type);
    }
    ExprNode *value = newOpNode(op, x, y);
    if (value->type != nullptr && typeSize(value->type) != typeSize(type)) value = convertTo(value, type);
    return value;
}

ExprNode *expandFieldUpdate(ExprNode *tree) {
    if (tree == nullptr || tree->left == nullptr || tree->right == nullptr || tree->left->op != OP_BITFIELD ||
        tree->left->bitfield == nullptr || (!plainObject(tree->left) && nodeEffects(tree->left) != 0))
        return tree;
    uint32_t op = static_cast<uint32_t>(ic_op_plain(static_cast<int>(tree->op)));
    if (op == 0) return tree;
    if ((op == OP_AND || op == OP_OR || op == OP_XOR) && tree->right->op == OP_CONST) return tree;
    ExprNode *field = tree->left;
    TypeNode *fieldType = field->type;
    ExprNode *value = opAssignValue(op, copyTree(field), tree->right, fieldType);
    tree->op = OP_ASSIGN;
    tree->right = value;
    tree->type = fieldType;
    return tree;
}

namespace {

// A wider object changed through a pointer by an operator that the code
// rules do not apply in place there (p->w <<= 3, p->m += v for three bytes)
// becomes x = x op v: the object is read, computed on in a temporary and
// stored back through the pointer.
ExprNode *expandPointerUpdate(ExprNode *tree) {
    if (tree == nullptr || tree->left == nullptr || tree->right == nullptr || tree->left->op != OP_DEREF ||
        nodeEffects(tree->left) != 0 || (typeQualBits(tree->left->type) & 0x2) != 0)
        return tree;
    uint32_t op = static_cast<uint32_t>(ic_op_plain(static_cast<int>(tree->op)));
    if (op == 0) return tree;
    uint32_t size = typeSize(tree->left->type);
    bool inPlace = (size == 2 && (op == OP_ADD || op == OP_SUB || op == OP_AND || op == OP_OR || op == OP_XOR)) ||
                   (size == 4 && (op == OP_ADD || op == OP_SUB));
    if (size < 2 || size > 4 || inPlace) return tree;
    TypeNode *type = tree->left->type;
    ExprNode *value = opAssignValue(op, copyTree(tree->left), tree->right, type);
    tree->op = OP_ASSIGN;
    tree->right = value;
    tree->type = type;
    return tree;
}

}  // namespace

ExprNode *simplify(ExprNode *tree) {
    gen.pendingWarning = 0;
    if (tree == nullptr) return nullptr;
    const char *comment = tree->comment;
    tree->comment = nullptr;
    tree = walkTree(WALK_POST_RIGHT_FIRST, nullptr, tree, firstSimplify, false, false, true);
    for (int pass = 1;; ++pass) {
        if (tree->srcFile != nullptr) {
            gen.curSrcFile = tree->srcFile;
            gen.curSrcLine = tree->srcLine;
        }
        gen.treeChanged = false;
        if (pass >= 10) break;
        tree = walkTree(WALK_POST_RIGHT_FIRST, tree, tree, simplifyNode, false, false, true);
        if (!gen.treeChanged) break;
    }
    if (gen.pendingWarning != 0 && !libraryFunc()) {
        alert_report_once(gen.pendingWarning);
    }
    gen.pendingWarning = 0;
    // A jump on a constant, also at the end of a sequence (a call kept for
    // its effects before a comparison that folded: a / b < 0u).
    ExprNode **jumpAt = &tree, **seqAt = nullptr;
    while ((*jumpAt)->op == OP_SEQ && (*jumpAt)->left != nullptr && (*jumpAt)->right != nullptr) {
        seqAt = jumpAt;
        jumpAt = &(*jumpAt)->right;
    }
    if (ExprNode *jump = *jumpAt; jump->op == OP_JUMP_IF && jump->left != nullptr && jump->left->op == OP_CONST) {
        if (!(jump->flags & 0x40) && !libraryFunc()) alert_report_once(kMsgConstJump);
        ExprNode *k = jump->left;
        ExprNode *label = jump->right;
        if (k->value == 0) {
            freeTree(label);
            dropNode(jump);
            if (seqAt != nullptr) {
                ExprNode *seq = *seqAt;
                *seqAt = seq->left;
                freeNode(k);
                dropNode(seq);
            } else {
                *jumpAt = k;
            }
        } else {
            freeNode(k);
            jump->op = OP_JUMP;
            jump->left = label;
            jump->right = nullptr;
        }
    }
    if (tree->op == OP_ASSIGN && tree->left != nullptr && tree->left->op == OP_BITFIELD && tree->right != nullptr &&
        tree->right->op == OP_CONST && tree->left->bitfield != nullptr) {
        unsigned w = tree->left->bitfield->bitWidth;
        uint32_t mask = w > 31 ? 0xffffffffu : (1u << w) - 1;
        uint32_t v = static_cast<uint32_t>(tree->right->value);
        if (v == 0) {
            tree->op = OP_ASG_AND;
        } else if (v == mask) {
            tree->op = OP_ASG_OR;
        }
    }
    tree = expandFieldUpdate(tree);
    tree = expandPointerUpdate(tree);
    if (comment != nullptr) tree->comment = comment;
    return tree;
}

ExprNode *simplifyTree(ExprNode *tree) {
    if (tree == nullptr) return nullptr;
    tree = walkTree(WALK_POST_RIGHT_FIRST, tree, tree, presimplifyNode, false, false, true);
    tree = foldTree(tree);
    return simplify(tree);
}

bool libraryFunc() { return gen.curFunc != nullptr && (gen.curFunc->flags & 0x100) != 0; }

ExprNode *foldSizeof(ExprNode *n) {
    uint32_t size = typeSize(n->left->type);
    if (size == 0 && !libraryFunc()) alert_report_once(kMsgSizeZero);
    TypeNode *t = n->type;
    freeTree(n);
    ExprNode *k = newConst(static_cast<int32_t>(size));
    k->type = t;
    return k;
}
