// Statement expansion: one statement tree becomes a list of simple
// statements that the code rules cover. Conditions of "&&", "||" and "?"
// become jumps and labels, their values become branches that store into
// the target, comma sequences become separate statements, post-increments
// move behind the statement, and parts without effect are dropped.
#include <functional>
#include <map>
#include <string_view>
#include <algorithm>
#include <vector>

#include "alert.h"
#include "asmwriter.h"
#include "exprnode.h"
#include "funcsyms.h"
#include "genmar.h"
#include "icode.h"
#include "opnode.h"
#include "simplify.h"
#include "symtypes.h"
#include "targethooks.h"
#include "targetmem.h"
#include "treewalk.h"

namespace {

constexpr unsigned kMsgAssignInCond = 758;

ExprNode *labelConst(uint32_t label) { return newConst(static_cast<int32_t>(label)); }
ExprNode *jumpIf(ExprNode *cond, uint32_t label) { return newOpNode(OP_JUMP_IF, cond, labelConst(label)); }
ExprNode *jump(uint32_t label) { return newOpNode(OP_JUMP, labelConst(label), nullptr); }
ExprNode *labelDef(uint32_t label) { return newOpNode(OP_LABEL, labelConst(label), nullptr); }
ExprNode *notOf(ExprNode *c) { return newOpNode(OP_NOT, c, nullptr); }

bool isVolatileNode(const ExprNode *n) { return volatileType(n->type); }

bool refersTo(const ExprNode *n, const Symbol *s) {
    if (n->op != OP_ID || n->sym == nullptr) return false;
    if (n->sym == s) return true;
    return (s->flags & 0x8000) && (n->sym->flags & 0x4000) && n->sym->offset < typeSize(s->type);
}

bool refersToFn(ExprNode *n, void *ctx) { return refersTo(n, static_cast<Symbol *>(ctx)); }

bool treeRefers(ExprNode *tree, const ExprNode *x) {
    return x->op == OP_ID && x->sym != nullptr && findNode(tree, x->sym, refersToFn) != nullptr;
}

// The function whose parameter area receives a call's result: the one
// named (its copy for the caller's interrupt level, once the copies are
// made), or for a call through a pointer the one its targets share their
// area with, known once the pointers' targets are (until then such a call
// stands for a stand-in whose area is not kept).
Symbol *resultAreaFunc(const ExprNode *call) {
    if (call->left == nullptr) return nullptr;
    if (call->left->op == OP_ID) return call->callee != nullptr ? call->callee : call->left->sym;
    return gen.pointGraphCompleted ? call->callee : nullptr;
}

// Marks every function that may leave a call's result in that area as
// storing it, although the call reads no value.
void markResultStored(Symbol *callee) {
    callee->flags |= SF_RESULT_USED;
    for (Symbol *m : callee->paramGroup) m->flags |= SF_RESULT_USED;
}

bool isRealCall(const ExprNode *n) {
    return n->op == OP_CALL && !(n->callee != nullptr && (n->callee->locFlags & 0x4000));
}
bool realCallFn(ExprNode *n, void *) { return isRealCall(n); }
bool readsElsewhereFn(ExprNode *n, void *) { return n->op == OP_DEREF || isRealCall(n); }

// Whether working out `tree` may read the object x: x named in it, or an
// object of the program's own (one a pointer or a called function may
// reach, unlike a temporary of the compiler) and a read through an address
// or a call in it (g = *p < 0 with p pointing at g).
bool mayRead(ExprNode *tree, const ExprNode *x) {
    if (treeRefers(tree, x)) return true;
    if (x->op != OP_ID || x->sym == nullptr || (x->sym->flags & SF_MADE)) return false;
    return findNode(tree, nullptr, readsElsewhereFn) != nullptr;
}
bool hasRealCall(ExprNode *n) { return findNode(n, nullptr, realCallFn) != nullptr; }
bool anyCallFn(ExprNode *n, void *) { return n->op == OP_CALL; }
bool mayCallFn(ExprNode *n, void *) {
    auto isK = [](const ExprNode *k) {
        while (k != nullptr && k->op == OP_CONV) k = k->left;
        return k != nullptr && (k->op == OP_SIZEOF || (ic_op_props(static_cast<int>(k->op)) & OPP_CONSTLIKE));
    };
    // The constant's value (a size the parser left as sizeof counts as the
    // size of its type).
    auto valueOf = [](const ExprNode *k) -> int64_t {
        while (k != nullptr && k->op == OP_CONV) k = k->left;
        if (k != nullptr && k->op == OP_SIZEOF) return k->left != nullptr && k->left->type != nullptr ? typeSize(k->left->type) : 0;
        return k != nullptr ? k->value : 0;
    };
    auto powerOfTwoK = [&](const ExprNode *k) {
        const int64_t v = valueOf(k);
        return isK(k) && v > 0 && (static_cast<uint64_t>(v) & (static_cast<uint64_t>(v) - 1)) == 0;
    };
    switch (n->op) {
    case OP_CALL:   // a run-time routine's call here is an index scaled by the element size
        return !(n->left != nullptr && n->left->op == OP_ID && n->left->sym != nullptr && n->left->sym->name != nullptr &&
                 std::string_view(n->left->sym->name).substr(0, 2) == "__");
    case OP_MUL:   // a product by 0, 1, 3 or a power of two is made in place
    case OP_ASG_MUL: {
        if (n->type != nullptr && typeArith(n->type) == AC_FLOAT) return true;
        auto inPlace = [&](const ExprNode *k) { return powerOfTwoK(k) || (isK(k) && valueOf(k) >= 0 && valueOf(k) <= 3); };
        return !inPlace(n->right) && !inPlace(n->left);
    }
    case OP_DIV:
    case OP_MOD:
    case OP_ASG_DIV:
    case OP_ASG_MOD:
        return !powerOfTwoK(n->right);
    case OP_SHL:
    case OP_SHR:
    case OP_ASG_SHL:
    case OP_ASG_SHR:
        return n->right != nullptr && n->right->op != OP_CONST;
    default:
        return false;
    }
}
bool mayCall(ExprNode *n) { return findNode(n, nullptr, mayCallFn) != nullptr; }
// A call now or once an operator becomes a run-time routine's call.
bool callsAny(ExprNode *n) { return mayCall(n) || findNode(n, nullptr, anyCallFn) != nullptr; }
// A function's frame symbol (a callee's parameter area).
bool isFrameId(const ExprNode *x) { return x->op == OP_ID && x->sym != nullptr && (x->sym->flags & 0x8000); }

// The state of the split of one statement's conditional values.
struct SplitCtx {
    Vector *list;
    // The statement makes more than one call (or operation that becomes
    // one): an argument stored ahead of its call may be overwritten before
    // the call by another call (one that shares the parameter area or whose
    // frame lies in the same memory).
    bool severalCalls = false;
    // The statement itself: only a store nested inside it waits for the
    // rest of it.
    const ExprNode *root = nullptr;
};

// A place in another function's parameter area (an argument's or a
// run-time routine's parameter). The function's own frame lies above those
// of the functions it calls, but the areas of two callees of one statement
// may share memory.
bool isParameterPlace(const ExprNode *x) {
    if (x->op != OP_ID || x->sym == nullptr) return false;
    const Symbol *owner = x->sym->owner;
    return owner != nullptr && owner != gen.curFunc;
}

bool callOrRoutineFn(ExprNode *n, void *ctx) {
    if (n->op == OP_CALL ? true : mayCallFn(n, nullptr)) ++*static_cast<unsigned *>(ctx);
    return false;
}

bool makesSeveralCalls(ExprNode *s) {
    unsigned calls = 0;
    findNode(s, &calls, callOrRoutineFn);
    return calls > 1;
}

ExprNode *splitCondValues(void *ctx, ExprNode *node, bool, bool, bool);
ExprNode *expandCondAssign(uint32_t op, ExprNode *x, ExprNode *c, ExprNode *y, ExprNode *z, TypeNode *type,
                           SplitCtx &sc);
ExprNode *expandBoolAssign(uint32_t op, ExprNode *x, ExprNode *b, TypeNode *type, Vector *list);

// A "?" node with its ":" taken apart into condition and the two values,
// stored by op into x (the nodes of "?" and ":" are dropped).
ExprNode *expandCondNode(uint32_t op, ExprNode *x, ExprNode *cond, TypeNode *type, SplitCtx &sc) {
    ExprNode *c = cond->left;
    ExprNode *colon = cond->right;
    ExprNode *y = colon->left;
    ExprNode *z = colon->right;
    y->partner = z->partner = nullptr;
    dropNode(colon);
    dropNode(cond);
    return expandCondAssign(op, x, c, y, z, type, sc);
}

ExprNode *walkSplit(ExprNode *n, SplitCtx &sc) {
    return walkTree(WALK_NODE_RIGHT_LEFT, &sc, n, splitCondValues, false, false, true);
}

// The value stored by a branch: op(x, v), or for a return ")" v.
ExprNode *storeOf(uint32_t op, ExprNode *x, ExprNode *v) {
    if (op == OP_RETURN) return newOpNode(OP_RETURN, v, nullptr);
    return newOpNode(op, x, v);
}

ExprNode *expandCondAssign(uint32_t op, ExprNode *x, ExprNode *c, ExprNode *y, ExprNode *z, TypeNode *type,
                           SplitCtx &sc) {
    Vector *list = sc.list;
    // The short form stores the false value first: it needs a condition and
    // a true value that do not read the target, and a false value that may
    // be computed whatever the condition says; a frame (a callee's parameter
    // area) is stored after a condition or true value that calls, which may
    // overwrite it.
    bool general = op != OP_ASSIGN || x == nullptr || mayRead(c, x) || mayRead(y, x) || isVolatileNode(x) ||
                   ((hasRealCall(y) || callsAny(c)) && isFrameId(x)) ||
                   nodeEffects(z) != 0 || nodeEffects(x) != 0;
    (void)type;
    // A branch whose value calls is a statement of its own, expanded as
    // one (an object changed in place inside a call's argument is worked
    // out ahead of the call, as in the same statement under an "if").
    auto store = [&](ExprNode *v) {
        if (callsAny(v)) {
            expandStatement(newOpNode(OP_ASSIGN, copyTree(x), v), list);
            return;
        }
        vec_push(list, newOpNode(OP_ASSIGN, copyTree(x), walkSplit(v, sc)));
    };
    if (!general) {
        uint32_t e = newLabel();
        store(z);
        expandStatement(jumpIf(notOf(c), e), list);
        store(y);
        vec_push(list, labelDef(e));
        return x;
    }
    // A branch that adds, subtracts, ors or xors a zero changes nothing and
    // stores nothing (it is no statement of the program's own).
    auto branch = [&](ExprNode *v) {
        bool identity = isZeroConst(v) && typeArith(v->type) != AC_FLOAT && x != nullptr && !isVolatileNode(x) &&
                        (op == OP_ASG_ADD || op == OP_ASG_SUB || op == OP_ASG_OR || op == OP_ASG_XOR);
        if (identity) {
            freeTree(v);
            return;
        }
        if (callsAny(v)) {
            expandStatement(storeOf(op, x != nullptr ? copyTree(x) : nullptr, v), list);
            return;
        }
        vec_push(list, storeOf(op, x != nullptr ? copyTree(x) : nullptr, walkSplit(v, sc)));
    };
    uint32_t t = newLabel();
    uint32_t e = newLabel();
    expandStatement(jumpIf(c, t), list);
    branch(z);
    vec_push(list, jump(e));
    vec_push(list, labelDef(t));
    branch(y);
    if (op == OP_RETURN) return labelDef(e);
    vec_push(list, labelDef(e));
    return x;
}

ExprNode *expandBoolAssign(uint32_t op, ExprNode *x, ExprNode *b, TypeNode *type, Vector *list) {
    bool lor = b->op == OP_LOR;
    int32_t v = lor ? 1 : 0;
    ExprNode *lhs = b->left;
    ExprNode *rhs = b->right;
    dropNode(b);
    TypeNode *t = x != nullptr ? x->type : type;
    // A frame (a callee's parameter area) stored before a condition that
    // calls may be overwritten by that call: the value is stored after.
    bool general = op != OP_ASSIGN || x == nullptr || mayRead(lhs, x) || mayRead(rhs, x) ||
                   isVolatileNode(x) || nodeEffects(x) != 0 ||
                   ((callsAny(lhs) || callsAny(rhs)) && isFrameId(x));
    auto jumps = [&](uint32_t target) {
        if (lor) {
            expandStatement(jumpIf(lhs, target), list);
            expandStatement(jumpIf(rhs, target), list);
        } else {
            expandStatement(jumpIf(notOf(lhs), target), list);
            expandStatement(jumpIf(notOf(rhs), target), list);
        }
    };
    if (!general) {
        uint32_t e = newLabel();
        vec_push(list, newOpNode(OP_ASSIGN, copyTree(x), newTypedConst(v, t)));
        jumps(e);
        vec_push(list, newOpNode(OP_ASSIGN, copyTree(x), newTypedConst(1 - v, t)));
        vec_push(list, labelDef(e));
        return x;
    }
    uint32_t tl = newLabel();
    uint32_t e = newLabel();
    jumps(tl);
    vec_push(list, storeOf(op, x != nullptr ? copyTree(x) : nullptr, newTypedConst(1 - v, t)));
    vec_push(list, jump(e));
    vec_push(list, labelDef(tl));
    vec_push(list, storeOf(op, x != nullptr ? copyTree(x) : nullptr, newTypedConst(v, t)));
    if (op == OP_RETURN) return labelDef(e);
    vec_push(list, labelDef(e));
    return x;
}

// The temporaries of a function's expansion in the preparation rounds, by
// the order in which the expansion asks for them: every round expands the
// statements again and takes the same ones, so that their places in the
// frame settle (a new temporary each round is placed anew and sends the
// function round the allocation loop once more). The statements as read
// keep temporaries of their own: those are never handed out again.
struct ExpandTemps {
    std::vector<Symbol *> temps;
    size_t next = 0;
    // Set by the first round: the expansion before it (the statements as
    // read) takes temporaries of its own, though the entry may already
    // hold the shared ones.
    bool inRounds = false;
    // One of each type for values that live within the statements made of
    // one statement only.
    std::vector<Symbol *> shared;
    // The value and the address of a volatile object stepped where it is
    // read live within the statements made of one statement too: each
    // statement takes those it needs from here (marked taken until the
    // statement is expanded), so that the statements of a function share
    // them.
    std::vector<std::pair<Symbol *, bool>> steps;
};

std::map<Symbol *, ExpandTemps> &expandTemps() {
    static std::map<Symbol *, ExpandTemps> temps;
    return temps;
}

}  // namespace

ExprNode *tempFor(TypeNode *type) {
    Symbol *s = nullptr;
    if (auto it = gen.curFunc != nullptr ? expandTemps().find(gen.curFunc) : expandTemps().end();
        it != expandTemps().end() && it->second.inRounds) {
        ExpandTemps &e = it->second;
        size_t at = e.next++;
        // A bit temporary is made a byte (makeTemp): the one made for a bit
        // in an earlier round is that byte.
        TypeNode *held = type;
        if (TypeNode *u = typeUnqual(type); u != nullptr && u->kind == TK_BASIC && u->arith == AC_BIT)
            held = typeNamed("uc");
        if (at < e.temps.size() && e.temps[at] != nullptr && typesEqual(e.temps[at]->type, held)) {
            s = e.temps[at];
        } else {
            s = newTempVar(type);
            if (at >= e.temps.size()) e.temps.resize(at + 1, nullptr);
            e.temps[at] = s;
        }
    } else {
        s = newTempVar(type);
    }
    return s != nullptr ? newIdNode(s) : nullptr;
}

namespace {

// A temporary for a volatile step's value or address (see ExpandTemps).
ExprNode *stepTempFor(TypeNode *type) {
    if (gen.curFunc == nullptr) return tempFor(type);
    auto &steps = expandTemps()[gen.curFunc].steps;
    for (auto &[sym, taken] : steps) {
        if (!taken && typesEqual(sym->type, type)) {
            taken = true;
            return newIdNode(sym);
        }
    }
    Symbol *sym = newTempVar(type);
    if (sym == nullptr) return nullptr;
    steps.emplace_back(sym, true);
    return newIdNode(sym);
}

// A statement expanded again in a later round may already read a step
// temporary that its first expansion made (x = va[i]++ / 3 reads the old
// value of va[i] from one): that one stays the statement's, and a step of
// the statement's own takes another.
bool holdStepTemp(ExprNode *n, void *ctx) {
    if (n->op == OP_ID && n->sym != nullptr)
        for (auto &[sym, taken] : *static_cast<std::vector<std::pair<Symbol *, bool>> *>(ctx))
            if (sym == n->sym) taken = true;
    return false;
}

void holdStepTemps(ExprNode *stmt) {
    if (gen.curFunc == nullptr) return;
    auto it = expandTemps().find(gen.curFunc);
    if (it == expandTemps().end() || it->second.steps.empty()) return;
    findNode(stmt, &it->second.steps, holdStepTemp);
}

// The statement is expanded: its step temporaries are free again.
void releaseStepTemps() {
    if (gen.curFunc == nullptr) return;
    if (auto it = expandTemps().find(gen.curFunc); it != expandTemps().end())
        for (auto &step : it->second.steps) step.second = false;
}

bool isComparison(uint32_t op) {
    return op == OP_EQ || op == OP_NE || op == OP_LT || op == OP_LE || op == OP_GT || op == OP_GE || op == OP_NOT;
}

// A comparison whose answer is stored or returned as a number (directly or
// through a conversion) becomes "c ? 1 : 0", which the cases below take
// apart into jumps; the node it replaces is given back, or v unchanged.
ExprNode *comparisonValue(ExprNode *v) {
    if (v == nullptr) return v;
    ExprNode *c = v;
    if (v->op == OP_CONV && v->left != nullptr && isComparison(v->left->op)) c = v->left;
    else if (!isComparison(v->op)) return v;
    TypeNode *t = v->type;
    if (t == nullptr || typeSize(t) == 0) return v;
    if (c != v) {
        v->left = nullptr;
        freeTree(v);
    }
    ExprNode *colon = newOpNode(OP_COLON, newTypedConst(1, t), newTypedConst(0, t));
    colon->type = t;
    ExprNode *cond = newOpNode(OP_COND, c, colon);
    cond->type = t;
    return cond;
}

// A conditional value whose condition folds to a constant (`K ? 2 : 3` of
// constants the parser left as written) is the value it selects: no jump is
// made for it, so none is reported as taken always or never.
ExprNode *selectConstCond(ExprNode *n) {
    while (n->op == OP_COND && n->left != nullptr && n->right != nullptr && n->right->op == OP_COLON) {
        // Folded on a copy: a condition that stays is left as the parser
        // built it (the folded form of a byte of a wider element read at a
        // constant address found no rule: 712).
        ExprNode *folded = foldTree(copyTree(n->left));
        if (folded == nullptr || folded->op != OP_CONST) {
            if (folded != nullptr) freeTree(folded);
            break;
        }
        freeTree(n->left);
        n->left = folded;
        ExprNode *colon = n->right;
        ExprNode *taken = n->left->value != 0 ? colon->left : colon->right;
        ExprNode *dropped = n->left->value != 0 ? colon->right : colon->left;
        if (taken == nullptr) break;
        taken->partner = nullptr;
        if (dropped != nullptr) {
            dropped->partner = nullptr;
            freeTree(dropped);
        }
        freeTree(n->left);
        dropNode(colon);
        dropNode(n);
        n = taken;
    }
    return n;
}

// `(T)(c ? a : b)` with T an integer type no wider than the choice's:
// `c ? (T)a : (T)b`, so that each branch stores its value in T (a choice of
// two int constants stored into a byte is then a byte store in each branch,
// not a two-byte temporary converted).
ExprNode *narrowChoice(ExprNode *v) {
    if (v == nullptr || v->op != OP_CONV || v->left == nullptr || v->right == nullptr) return v;
    ExprNode *cond = v->left;
    if (cond->op != OP_COND || cond->left == nullptr || cond->right == nullptr || cond->right->op != OP_COLON) return v;
    ExprNode *colon = cond->right;
    if (colon->left == nullptr || colon->right == nullptr) return v;
    auto integer = [](TypeNode *t) {
        const uint8_t c = typeArith(t);
        return t != nullptr && (c == AC_SIGNED || c == AC_UNSIGNED) && !typeIsPointer(t) && typeSize(t) != 0;
    };
    TypeNode *t = v->type;
    if (!integer(t) || !integer(cond->type) || !integer(colon->left->type) || !integer(colon->right->type) ||
        typeSize(t) > typeSize(cond->type))
        return v;
    t = typeUnqual(t);
    colon->left = convertTo(colon->left, t);
    colon->right = convertTo(colon->right, t);
    colon->type = t;
    cond->type = t;
    freeNode(v->right);
    dropNode(v);
    gen.treeChanged = true;
    return cond;
}

bool condValueFn(ExprNode *n, void *) { return n->op == OP_COND || n->op == OP_LAND || n->op == OP_LOR; }

// A bit value converted to a byte, as a function returning bit returns it:
// "b ? 1 : 0" (a byte taken as a bit tested against zero), or v unchanged
// when it is no such value (a constant, a logical operator, which are taken
// apart as they are).
ExprNode *bitAsChoice(ExprNode *v) {
    if (v->op != OP_CONV || v->left == nullptr || !isBitType(v->left->type) || typeSize(v->type) != 1 ||
        typeArith(v->type) == AC_FLOAT || typeIsPointer(v->type) || v->left->op == OP_LAND ||
        v->left->op == OP_LOR || (ic_op_props(static_cast<int>(v->left->op)) & OPP_CONSTLIKE))
        return v;
    TypeNode *t = v->type;
    ExprNode *b = v->left;
    v->left = nullptr;
    freeTree(v);
    TypeNode *bt = b->type;
    if (ExprNode *test = bitTestOf(b)) {
        b = test;
        b->type = bt;
    }
    return oneOrZero(b, t);
}

ExprNode *splitCondValues(void *ctx, ExprNode *n, bool, bool, bool) {
    auto &sc = *static_cast<SplitCtx *>(ctx);
    Vector *list = sc.list;
    switch (n->op) {
    case OP_SEQ: {
        // A conditional value after effects in the same sequence (a pointer
        // value worked out into a temporary, then tested for null) becomes
        // branches ahead of the statement: the effects go ahead of them.
        if (n->left == nullptr || n->right == nullptr || nodeEffects(n->left) == 0 ||
            findNode(n->right, nullptr, condValueFn) == nullptr)
            return n;
        ExprNode *effects = n->left;
        ExprNode *rest = n->right;
        dropNode(n);
        expandStatement(effects, list);
        return walkSplit(rest, sc);
    }
    case OP_LAND:
    case OP_LOR: {
        ExprNode *tmp = tempFor(n->type);
        if (tmp == nullptr) return n;
        ExprNode *answer = expandBoolAssign(OP_ASSIGN, tmp, n, n->type, list);
        return answer;
    }
    case OP_COND: {
        if (n->right == nullptr || n->right->op != OP_COLON) return n;
        if (ExprNode *v = selectConstCond(n); v != n) return v->op == OP_COND ? splitCondValues(ctx, v, false, false, true) : v;
        ExprNode *tmp = tempFor(n->type);
        if (tmp == nullptr) return n;
        return expandCondNode(OP_ASSIGN, tmp, n, tmp->type, sc);
    }
    case OP_RETURN: {
        if (n->left == nullptr) return n;
        n->left = selectConstCond(comparisonValue(n->left));
        ExprNode *v = n->left;
        if (v->op == OP_COND && v->right != nullptr && v->right->op == OP_COLON) {
            TypeNode *t = n->type;
            dropNode(n);
            return expandCondNode(OP_RETURN, nullptr, v, t, sc);
        }
        // A bit value returned as a byte (the result of a function returning
        // bit) is a choice of 1 and 0, taken apart into two returns.
        if (ExprNode *c = bitAsChoice(v); c != v) {
            dropNode(n);
            return expandCondNode(OP_RETURN, nullptr, c, c->type, sc);
        }
        // A logical operator's answer returned as a byte (a bit result
        // turned into one) is two returns of constants, as below.
        if (v->op == OP_CONV && v->left != nullptr && (v->left->op == OP_LAND || v->left->op == OP_LOR) &&
            typeSize(v->type) == 1 && typeArith(v->type) != AC_FLOAT && !typeIsPointer(v->type)) {
            TypeNode *t = v->type;
            ExprNode *b = v->left;
            v->left = nullptr;
            freeTree(v);
            dropNode(n);
            return expandBoolAssign(OP_RETURN, nullptr, b, t, list);
        }
        if (v->op == OP_LAND || v->op == OP_LOR) {
            TypeNode *t = n->type;
            // A bit result is returned as a byte of 0 or 1.
            if (isBitType(t)) t = typeNamed("uc");
            dropNode(n);
            return expandBoolAssign(OP_RETURN, nullptr, v, t, list);
        }
        return n;
    }
    case OP_ASSIGN:
    case OP_ASG_AND:
    case OP_ASG_ADD:
    case OP_ASG_SUB:
    case OP_ASG_XOR:
    case OP_ASG_OR: {
        ExprNode *x = n->left;
        if (x->op != OP_ID || nodeEffects(x) != 0) return n;
        // A store into a callee's parameter area that sits inside the
        // statement (an argument, or a step of one worked out in its place)
        // is made when its call is near: branches that stored the value
        // straight there would store it ahead of the whole statement, and a
        // call the statement makes first (another function's, a run-time
        // routine's) may overwrite it. The value goes to a temporary of the
        // function's own, which the store reads.
        if (n != sc.root && sc.severalCalls && isParameterPlace(x)) {
            if (n->op == OP_ASSIGN) n->right = comparisonValue(n->right);
            n->right = selectConstCond(n->right);
            const uint32_t vop = n->right->op;
            if (vop == OP_COND || vop == OP_LAND || vop == OP_LOR) n->right = splitCondValues(ctx, n->right, false, false, true);
            return n;
        }
        if (n->op == OP_ASSIGN) n->right = narrowChoice(comparisonValue(n->right));
        // A bit result stored in the parameter area for the caller.
        if (n->op == OP_ASSIGN && (n->flags & NF_RETURN_ASSIGN)) n->right = bitAsChoice(n->right);
        n->right = selectConstCond(n->right);
        ExprNode *v = n->right;
        if (v->op == OP_COND && v->right != nullptr && v->right->op == OP_COLON) {
            uint32_t op = n->op;
            dropNode(n);
            return expandCondNode(op, x, v, x->type, sc);
        }
        if (v->op == OP_LAND || v->op == OP_LOR) {
            uint32_t op = n->op;
            dropNode(n);
            return expandBoolAssign(op, x, v, x->type, list);
        }
        return n;
    }
    default:
        return n;
    }
}

struct IncDecContext {
    Vector *list;
    unsigned inserted = 0;
    bool hasCall = false;
    // Where the statement stands in the list (before anything was put
    // ahead of it), and the statement.
    unsigned at = 0;
    const ExprNode *root = nullptr;
};

// Puts a statement just ahead of the statement being expanded, whatever
// was already put behind it.
void insertBeforeStatement(IncDecContext &ctx, ExprNode *stmt) {
    vec_insert(ctx.list, stmt, ctx.at + ctx.inserted);
    ++ctx.inserted;
}

// A value made of constants only (an index scaled by the element's size).
bool constantTree(const ExprNode *n) {
    while (n != nullptr && n->op == OP_CONV) n = n->left;
    if (n == nullptr) return false;
    uint32_t p = ic_op_props(static_cast<int>(n->op));
    if (p & OPP_CONSTLIKE) return true;
    if ((p & OPP_SIDE_EFFECT) || n->children != nullptr) return false;
    uint32_t ar = p & OPP_ARITY;
    if (ar == OPP_UNARY) return constantTree(n->left);
    if (ar == OPP_BINARY) return constantTree(n->left) && constantTree(n->right);
    return false;
}

// An address that is the same wherever the statement works it out: a
// named object's, plus or minus constants.
bool fixedAddress(const ExprNode *n) {
    while (n != nullptr && n->op == OP_CONV) n = n->left;
    if (n == nullptr) return false;
    if (ic_op_props(static_cast<int>(n->op)) & OPP_CONSTLIKE) return true;
    if (n->op == OP_ADDR) return n->left != nullptr && n->left->op == OP_ID;
    if (n->op == OP_ADD || n->op == OP_SUB) return fixedAddress(n->left) && constantTree(n->right);
    return false;
}

// A bit-field, named as a member of a structure or by its own node.
bool bitFieldMember(const ExprNode *n) {
    if (n->op == OP_BITFIELD) return true;
    if (n->op != OP_MEMBER || n->left == nullptr || n->right == nullptr) return false;
    const Symbol *m = n->sym != nullptr ? n->sym : typeMember(n->left->type, static_cast<uint32_t>(n->right->value));
    return m != nullptr && m->bitField;
}

// The object a step changes that is read once and stored once: a
// variable, or a member or an element of one at a fixed address, or (when
// the stepped value is stored ahead of the statement, right after the
// read: `ahead`) reached through an address that has no side effects and
// reads nothing volatile, worked out again for the store.
bool steppedObject(ExprNode *n, bool ahead) {
    if (n == nullptr || bitFieldMember(n)) return false;
    while (n != nullptr && n->op == OP_MEMBER) n = n->left;
    if (n == nullptr) return false;
    if (n->op == OP_ID) return true;
    return n->op == OP_DEREF && (fixedAddress(n->left) || (ahead && plainAddress(n->left)));
}

// The store that ends an argument worked out in steps ("--x, W = x"): the
// argument itself when it is a plain store.
const ExprNode *argStore(const ExprNode *a) {
    while (a != nullptr && a->op == OP_SEQ) a = a->right;
    return a;
}

bool regStore(const ExprNode *a) {
    a = argStore(a);
    return a != nullptr && a->op == OP_ASSIGN && a->left != nullptr && a->left->op == OP_REG;
}

int cmpArgAssign(const ExprNode *a, const ExprNode *b) {
    bool aReg = regStore(a);
    bool bReg = regStore(b);
    if (aReg != bReg) return aReg ? 1 : -1;
    if (!aReg) return a->id < b->id ? -1 : (a->id > b->id ? 1 : 0);
    bool aCall = findNode(a->op == OP_SEQ ? const_cast<ExprNode *>(a) : a->right, nullptr, realCallFn) != nullptr;
    bool bCall = findNode(b->op == OP_SEQ ? const_cast<ExprNode *>(b) : b->right, nullptr, realCallFn) != nullptr;
    if (aCall != bCall) return aCall ? 1 : -1;
    int32_t ar = argStore(a)->left->value, br = argStore(b)->left->value;
    if (ar != br) return ar < br ? -1 : 1;
    return a->id < b->id ? -1 : (a->id > b->id ? 1 : 0);
}

void sortArguments(ExprNode *n) {
    std::vector<ExprNode *> rest;
    std::vector<ExprNode *> assigns;
    for (unsigned i = 0; i < vec_size(n->children); ++i) {
        auto *c = static_cast<ExprNode *>(vec_get(n->children, i));
        uint32_t p = ic_op_props(static_cast<int>(c->op));
        if (c->op == OP_ID) {
            freeNode(c);
        } else if (((p & OPP_SIDE_EFFECT) && (p & OPP_ARITY) == OPP_BINARY) || regStore(c)) {
            // An argument that steps something before it loads a register
            // ("--x, W = x") loads it with the other register arguments,
            // after the stores into the parameter area, which use W.
            assigns.push_back(c);
        } else {
            rest.push_back(c);
        }
    }
    std::stable_sort(assigns.begin(), assigns.end(),
                     [](const ExprNode *a, const ExprNode *b) { return cmpArgAssign(a, b) < 0; });
    vec_clear(n->children);
    for (ExprNode *c : rest) vec_push(n->children, c);
    for (ExprNode *c : assigns) vec_push(n->children, c);
    n->flags |= 0x40000;
}

// The address of an object stepped or changed within a call's argument,
// when the address reads something volatile or steps something but calls
// nothing (f(va[vi & 1]++) with vi volatile, f(va[--i & 1]++)): it is
// worked out once, ahead of the statement, into a pointer temporary through
// which the object is then read and stored. False when the address is
// plain already (unless `evenPlain`) or may not be moved so.
bool addressAhead(IncDecContext &ctx, ExprNode *target, bool evenPlain = false) {
    ExprNode *object = target;
    while (object != nullptr && object->op == OP_MEMBER) object = object->left;
    if (object == nullptr || object->op != OP_DEREF || object->left == nullptr ||
        (!evenPlain && plainAddress(object->left)) || hasRealCall(object->left))
        return false;
    TypeNode *addrType = typeUnqual(object->left->type);
    if (addrType == nullptr || !typeIsPointer(addrType)) return false;
    ExprNode *ptrTmp = stepTempFor(addrType);
    if (ptrTmp == nullptr) return false;
    insertBeforeStatement(ctx, newOpNode(OP_ASSIGN, ptrTmp, object->left));
    object->left = copyTree(ptrTmp);
    forgetEffectsAbove(target, object->left);
    return true;
}

// The plain operator of a compound assignment whose value a volatile
// object's single read and store may give; OP_NONE for any other.
uint32_t steppedOperator(uint32_t op) {
    const auto plain = static_cast<uint32_t>(ic_op_plain(static_cast<int>(op)));
    const bool stepped = plain == OP_ADD || plain == OP_SUB || plain == OP_AND || plain == OP_OR || plain == OP_XOR ||
                         plain == OP_SHL || plain == OP_SHR || plain == OP_MUL || plain == OP_DIV || plain == OP_MOD;
    return stepped ? plain : static_cast<uint32_t>(OP_NONE);
}

// An object of more than a byte reached through a computed address that
// calls nothing (++ps->m16, a[i] ^= 6, ++a[--j & 3]), not volatile: changed
// within a call's argument, its new value is worked out apart as a
// volatile one's.
bool wideThroughAddress(ExprNode *target) {
    if (isVolatileNode(target) || typeSize(target->type) < 2) return false;
    ExprNode *object = target;
    while (object != nullptr && object->op == OP_MEMBER) object = object->left;
    return object != nullptr && object->op == OP_DEREF && object->left != nullptr && !fixedAddress(object->left) &&
           !hasRealCall(object->left);
}

// A volatile object stepped or changed where its value is read, in a
// statement that calls nothing, reached through an address that is not
// fixed (ring[p->head++] = v, x = ++va[vi & 3]), is read once and stored
// once: an address that has no side effects and reads nothing volatile is
// worked out again for the store (nothing in the statement may change what
// it reads), any other once, ahead of the statement, into a pointer
// temporary. A bit-field keeps its own steps; a step in a part of the
// statement that may not run stays where it is. A plain address goes ahead
// too once a step of the statement went behind it (x = va[i++]++: i is
// stepped before the element's store would work the address out again).
bool volatileAddressOnce(IncDecContext &ctx, ExprNode *target, bool conditional) {
    if (ctx.hasCall || conditional || bitFieldMember(target)) return false;
    const ExprNode *object = target;
    while (object != nullptr && object->op == OP_MEMBER) object = object->left;
    if (object != nullptr && object->op == OP_DEREF && object->left != nullptr && plainAddress(object->left)) {
        const bool stepsBehind = vec_size(ctx.list) > ctx.at + ctx.inserted + 1;
        return !stepsBehind || addressAhead(ctx, target, true);
    }
    return addressAhead(ctx, target);
}

ExprNode *expandIncDec(void *vctx, ExprNode *n, bool conditional, bool second, bool) {
    auto &ctx = *static_cast<IncDecContext *>(vctx);
    // A volatile integer stepped or changed before its value is read
    // (ring[++head] = v, f(flags &= 3)): the new value is worked out once
    // into a temporary, stored, and read from the temporary, so the
    // variable is read once (a member or an element too, its address
    // worked out ahead when it reads something volatile and a call reads
    // the value, or when the statement calls nothing).
    // So is a wider object multiplied, divided or reduced in place there
    // (b = (a32[i & 1] %= 3) << n): that is a call of its own.
    const uint32_t plainOp = steppedOperator(n->op);
    const bool ahead = ctx.hasCall || (!conditional && (plainOp == OP_MUL || plainOp == OP_DIV || plainOp == OP_MOD));
    if (plainOp != OP_NONE && n != ctx.root && n->left != nullptr &&
        (isVolatileNode(n->left) || (ahead && wideThroughAddress(n->left))) &&
        gen.curFunc != nullptr && hookIncDec() && n->right != nullptr &&
        (nodeEffects(n->right) == 0 || (ahead && !ctx.hasCall && !treeHasVolatile(n->right)))) {
        TypeNode *type = typeUnqual(n->left->type);
        if (type != nullptr && type->kind == TK_BASIC &&
            (typeArith(type) == AC_SIGNED || typeArith(type) == AC_UNSIGNED) && typeSize(type) >= 1 &&
            typeSize(type) <= 4 && typeSize(n->type) == typeSize(type) &&
            (steppedObject(n->left, true) || (ahead && addressAhead(ctx, n->left)) ||
             (isVolatileNode(n->left) && volatileAddressOnce(ctx, n->left, conditional)))) {
            ExprNode *valTmp = stepTempFor(type);
            if (valTmp == nullptr) return n;
            ExprNode *target = n->left;
            ExprNode *value = opAssignValue(plainOp, copyTree(target), n->right, type);
            if (value->op != OP_CONV) value->type = type;
            dropNode(n);
            insertBeforeStatement(ctx, newOpNode(OP_ASSIGN, copyTree(valTmp), value));
            insertBeforeStatement(ctx, newOpNode(OP_ASSIGN, target, copyTree(valTmp)));
            return valTmp;
        }
    }
    if ((n->op == OP_POSTINC || n->op == OP_POSTDEC) && hookIncDec()) {
        ExprNode *target = n->left;
        // A volatile variable is read once: its old value goes to a
        // temporary, which the statement reads and from which the stepped
        // value is stored (ring[head++] = v with head shared with an
        // interrupt). The step follows the statement, or goes ahead of it
        // when a call reads the value.
        // The same holds for a structure member or an element at a fixed
        // address (ring[q.head++], ring[va[2]++]), whose store behind the
        // statement finds the object the statement read, and for one
        // through another address when the store goes ahead (f(va[i]++),
        // f(va[vi & 1]++) with the address worked out ahead of the call) or
        // when the statement calls nothing (ring[p->head++] = v,
        // ring[va[vi & 3]++] = v).
        bool ahead = second || ctx.hasCall;
        if (isVolatileNode(target) && gen.curFunc != nullptr && !leftIsFloat(n) &&
            (steppedObject(target, ahead) || (ctx.hasCall && addressAhead(ctx, target)) ||
             volatileAddressOnce(ctx, target, conditional))) {
            TypeNode *type = typeUnqual(target->type);
            ExprNode *valTmp = type != nullptr ? stepTempFor(type) : nullptr;
            if (valTmp == nullptr) return n;
            insertBeforeStatement(ctx, newOpNode(OP_ASSIGN, valTmp, copyTree(target)));
            uint32_t op = n->op == OP_POSTINC ? OP_ADD : OP_SUB;
            ExprNode *step = n->right;
            dropNode(n);
            ExprNode *value = newOpNode(op, copyTree(valTmp), step);
            value->type = type;
            ExprNode *store = newOpNode(OP_ASSIGN, target, value);
            if (ahead) insertBeforeStatement(ctx, store);
            else expandStatement(store, ctx.list);
            return copyTree(valTmp);
        }
        if (!second && !ctx.hasCall && target->op != OP_DEREF) {
            ExprNode *copy = copyTree(target);
            n->op = n->op == OP_POSTINC ? OP_ASG_ADD : OP_ASG_SUB;
            expandStatement(n, ctx.list);
            return copy;
        }
        // Kept in a value that a call reads (the increment must be done
        // before the call) or in a floating target: the old value goes to
        // a temporary first.
        // The address may read something volatile (a[vi & 1]++): the
        // pointer temporary reads it once. An address that steps something
        // (a[--i & 1]++ / 3) is worked out ahead too, where the statement
        // runs it in any case.
        if (leftIsFloat(n) ||
            (gen.curFunc != nullptr &&
             ((nodeEffects(target) == 0 && (target->op == OP_ID || target->op == OP_DEREF)) ||
              (target->op == OP_DEREF && !isVolatileNode(target) && nodeEffects(target) == 2) ||
              (target->op == OP_DEREF && !isVolatileNode(target) && !conditional && target->left != nullptr &&
               (nodeEffects(target) & 1) != 0 && !hasRealCall(target->left))))) {
            ExprNode *ptrTmp = nullptr;
            if (target->op == OP_DEREF) {
                ptrTmp = tempFor(target->left->type);
                if (ptrTmp == nullptr) return n;
                insertBeforeStatement(ctx, newOpNode(OP_ASSIGN, ptrTmp, target->left));
                target->left = copyTree(ptrTmp);
                forgetEffectsAbove(target, target->left);
            }
            ExprNode *valTmp = tempFor(target->type);
            if (valTmp == nullptr) return n;
            insertBeforeStatement(ctx, newOpNode(OP_ASSIGN, valTmp, copyTree(target)));
            uint32_t op = n->op == OP_POSTINC ? OP_ASG_ADD : OP_ASG_SUB;
            ExprNode *step = n->right;
            dropNode(n);
            insertBeforeStatement(ctx, newOpNode(op, target, step));
            return copyTree(valTmp);
        }
        return n;
    }
    // A pointer stepped before it is used (*--p, *++p, (++p)->member, whose
    // address is the stepped pointer plus the member's offset): the step goes
    // before the statement, which then reads through the pointer itself.
    if (n->op == OP_DEREF && n->left != nullptr) {
        ExprNode **at = pointerBelowOffsets(&n->left);
        ExprNode *step = *at;
        // The pointer is a variable or is read through an address without
        // side effects (++*pp): it is read again after the step.
        if ((step->op == OP_ASG_ADD || step->op == OP_ASG_SUB) && step->left != nullptr &&
            (step->left->op == OP_ID || step->left->op == OP_DEREF) && nodeEffects(step->left) == 0 &&
            !treeHasVolatile(step->left) && step->right != nullptr && step->right->op == OP_CONST &&
            typeSize(step->type) == typeSize(step->left->type)) {
            *at = copyTree(step->left);
            // The pointer read in its place keeps the type of the step's
            // value (a member's address typed for the member).
            (*at)->type = step->type;
            forgetEffectsAbove(n, *at);
            insertBeforeStatement(ctx, step);
            return n;
        }
    }
    if (n->children != nullptr && !(n->flags & 0x40000)) {
        sortArguments(n);
    }
    return n;
}

}  // namespace

namespace {

// A temporary of the type that the statements made of one statement may
// share with those made of any other (it is dead once they are done): the
// same one for the function's every such use.
ExprNode *sharedTempFor(TypeNode *type) {
    if (gen.curFunc == nullptr) return tempFor(type);
    std::vector<Symbol *> &shared = expandTemps()[gen.curFunc].shared;
    for (Symbol *s : shared)
        if (typesEqual(s->type, type)) return newIdNode(s);
    Symbol *s = newTempVar(type);
    if (s == nullptr) return nullptr;
    shared.push_back(s);
    return newIdNode(s);
}

}  // namespace

void restartExpandTemps(Symbol *f) {
    ExpandTemps &e = expandTemps()[f];
    e.next = 0;
    e.inRounds = true;
}
void expand_reset() { expandTemps().clear(); }

ExprNode *replaceCompare(ExprNode *n, int32_t v) {
    TypeNode *t = n->type;
    ExprNode *l = n->left;
    ExprNode *r = ic_op_arity(static_cast<int>(n->op)) == OPP_BINARY ? n->right : nullptr;
    dropNode(n);
    // An operand kept for its effects (a volatile byte widened, vb < -6)
    // is kept without its conversions: a read is a statement, a read
    // converted is none (a call's argument store ahead of it found no rule).
    auto bare = [](ExprNode *x) {
        while (x != nullptr && x->op == OP_CONV && x->left != nullptr && nodeEffects(x) != 0) {
            ExprNode *inner = x->left;
            if (x->right != nullptr) freeTree(x->right);
            dropNode(x);
            x = inner;
        }
        return x;
    };
    l = bare(l);
    r = bare(r);
    ExprNode *result = newTypedConst(v, t);
    if (l != nullptr) {
        if (nodeEffects(l) != 0) {
            result = newOpNode(OP_SEQ, l, result);
        } else {
            freeTree(l);
        }
    }
    if (r != nullptr) {
        if (nodeEffects(r) != 0) {
            result = newOpNode(OP_SEQ, r, result);
        } else {
            freeTree(r);
        }
    }
    return result;
}

namespace {

// A compound assignment to a volatile integer of 1 to 4 bytes that the
// rules would not do with one read and one write of each byte: everything
// but a logical operator, a byte added to or taken from, and an increment
// of a wider one (the carry only ever increments each higher byte once).
// The object is named or reached through an address that may be worked out
// twice.
bool volatileChangeInTemp(const ExprNode *s) {
    if (ic_op_plain(static_cast<int>(s->op)) == OP_NONE || s->left == nullptr || s->right == nullptr ||
        s->left->type == nullptr || !volatileType(s->left->type))
        return false;
    const ExprNode *dest = s->left;
    if (dest->op != OP_ID && dest->op != OP_MEMBER && dest->op != OP_DEREF) return false;
    if (!plainObject(dest)) return false;
    TypeNode *t = typeUnqual(dest->type);
    if (t == nullptr || t->kind != TK_BASIC) return false;
    uint8_t a = typeArith(t);
    uint32_t size = typeSize(t);
    if ((a != AC_SIGNED && a != AC_UNSIGNED) || size < 1 || size > 4) return false;
    uint32_t op = s->op;
    if (op == OP_ASG_OR || op == OP_ASG_AND || op == OP_ASG_XOR) return false;
    if (op != OP_ASG_ADD && op != OP_ASG_SUB) return true;
    if (size == 1) return false;
    const ExprNode *v = s->right;
    while (v->op == OP_CONV && v->left != nullptr) v = v->left;
    return !(op == OP_ASG_ADD && v->op == OP_CONST && v->value == 1);
}

}  // namespace

bool expandStatement(ExprNode *s, Vector *list) {
    s = simplify(s);
    if (s == nullptr) return false;
    if (s->srcFile != nullptr) {
        gen.curSrcFile = s->srcFile;
        gen.curSrcLine = s->srcLine;
    }
    bool dropped = false;
    switch (s->op) {
    case OP_JUMP_IF: {
        ExprNode *c = s->left;
        while (c->op == OP_SEQ) {
            dropped |= expandStatement(c->left, list);
            ExprNode *next = c->right;
            dropNode(c);
            c = next;
        }
        s->left = c;
        if ((c->op == OP_NE || c->op == OP_EQ) && c->right != nullptr && c->right->op == OP_CONST &&
            c->right->value == 0 && c->left->op == OP_ASSIGN && c->left->right->op == OP_CONST) {
            alert_report_once(kMsgAssignInCond);
            bool kZero = c->left->right->value == 0;
            bool eq = c->op == OP_EQ;
            ExprNode *asg = c->left;
            ExprNode *label = s->right;
            freeTree(c->right);
            dropNode(c);
            dropNode(s);
            dropped |= expandStatement(asg, list);
            if (kZero != eq) {
                freeTree(label);
                return dropped;
            }
            s = newOpNode(OP_JUMP, label, nullptr);
            break;
        }
        if (c->op == OP_LAND) {
            uint32_t m = newLabel();
            ExprNode *label = s->right;
            ExprNode *a = c->left;
            ExprNode *b = c->right;
            dropNode(c);
            dropNode(s);
            dropped |= expandStatement(jumpIf(notOf(a), m), list);
            dropped |= expandStatement(newOpNode(OP_JUMP_IF, b, label), list);
            vec_push(list, labelDef(m));
            return dropped;
        }
        if (c->op == OP_LOR) {
            ExprNode *label = s->right;
            ExprNode *a = c->left;
            ExprNode *b = c->right;
            dropNode(c);
            dropNode(s);
            dropped |= expandStatement(newOpNode(OP_JUMP_IF, a, copyTree(label)), list);
            dropped |= expandStatement(newOpNode(OP_JUMP_IF, b, label), list);
            return dropped;
        }
        break;
    }
    case OP_LAND:
    case OP_LOR: {
        uint32_t m = newLabel();
        ExprNode *a = s->left;
        ExprNode *b = s->right;
        bool land = s->op == OP_LAND;
        dropNode(s);
        dropped |= expandStatement(jumpIf(land ? notOf(a) : a, m), list);
        dropped |= expandStatement(b, list);
        s = labelDef(m);
        break;
    }
    case OP_RETURN: {
        ExprNode *v = s->left;
        if (v == nullptr || typeArith(v->type) != AC_BIT) break;
        ExprNode *bare = v;
        while (bare->op == OP_CONV) bare = bare->left;
        if ((ic_op_props(static_cast<int>(bare->op)) & OPP_CONSTLIKE) || isConstAddr(bare) || v->op == OP_CONV) break;
        // The result travels as a byte of 0 or 1.
        TypeNode *t = typeNamed("uc");
        uint32_t tl = newLabel();
        uint32_t e = newLabel();
        dropNode(s);
        dropped |= expandStatement(jumpIf(foldTree(simplify(v)), tl), list);
        vec_push(list, newOpNode(OP_RETURN, newTypedConst(0, t), nullptr));
        vec_push(list, jump(e));
        vec_push(list, labelDef(tl));
        vec_push(list, newOpNode(OP_RETURN, newTypedConst(1, t), nullptr));
        vec_push(list, labelDef(e));
        return dropped;
    }
    case OP_ASSIGN: {
        // a = (b = v) wider than a byte: the rules store one value at a
        // time. b is stored first, then a gets v again when v is a constant,
        // else b read back, or (b volatile or reached with side effects) a
        // temporary that both take.
        ExprNode *inner = s->right;
        if (inner == nullptr || inner->op != OP_ASSIGN || typeSize(inner->type) < 2 ||
            typeSize(s->type) != typeSize(inner->type))
            break;
        ExprNode *b = inner->left;
        ExprNode *v = inner->right;
        ExprNode *bare = v;
        while (bare->op == OP_CONV) bare = bare->left;
        ExprNode *value = nullptr;
        if ((ic_op_props(static_cast<int>(bare->op)) & OPP_CONSTLIKE) || isConstAddr(bare)) {
            value = copyTree(v);
        } else if (nodeEffects(b) == 0 && !isVolatileNode(b)) {
            value = copyTree(b);
        } else {
            ExprNode *t = tempFor(typeUnqual(inner->type));
            if (t == nullptr) break;
            // The copies are taken first: expanding the store may free t (a
            // comparison's value becomes branches that store copies of it).
            inner->right = copyTree(t);
            value = copyTree(t);
            dropped |= expandStatement(newOpNode(OP_ASSIGN, t, v), list);
        }
        s->right = value;
        dropped |= expandStatement(inner, list);
        dropped |= expandStatement(s, list);
        return dropped;
    }
    case OP_POSTINC:
        s->op = OP_ASG_ADD;
        break;
    case OP_POSTDEC:
        s->op = OP_ASG_SUB;
        break;
    case OP_COMMA:
    case OP_SEQ: {
        ExprNode *l = s->left;
        ExprNode *r = s->right;
        dropNode(s);
        // The value after a call through a pointer that is only ever null
        // (0, or what is made of it) is never reached: leaving it out is
        // no fault of the statement.
        bool unreached = l->op == OP_CALL && callsNullOnly(l) && nodeEffects(r) == 0;
        dropped |= expandStatement(l, list);
        if (unreached) freeTree(r);
        else dropped |= expandStatement(r, list);
        return dropped;
    }
    case OP_COND: {
        ExprNode *c = s->left;
        ExprNode *colon = s->right;
        if (colon == nullptr || colon->op != OP_COLON) break;
        ExprNode *x = colon->left;
        ExprNode *y = colon->right;
        x->partner = y->partner = nullptr;
        dropNode(colon);
        dropNode(s);
        uint32_t t = newLabel();
        uint32_t e = newLabel();
        auto bareStmt = [](ExprNode *v) {
            if (v->op == OP_CONV) {
                ExprNode *inner = v->left;
                freeNode(v->right);
                dropNode(v);
                return inner;
            }
            return v;
        };
        dropped |= expandStatement(jumpIf(notOf(c), t), list);
        dropped |= expandStatement(bareStmt(x), list);
        vec_push(list, jump(e));
        vec_push(list, labelDef(t));
        dropped |= expandStatement(bareStmt(y), list);
        s = labelDef(e);
        break;
    }
    case OP_SWITCH:
        // The parts of a sequence before the value switched on
        // (switch (c = a - b) became c = a; c -= b) go first.
        while (s->left != nullptr && s->left->op == OP_SEQ && s->left->left != nullptr && s->left->right != nullptr) {
            ExprNode *c = s->left;
            dropped |= expandStatement(c->left, list);
            s->left = c->right;
            dropNode(c);
        }
        if (s->right != nullptr && s->right->op == OP_CONST && s->left->op != OP_COMMA) {
            ExprNode *l = s->left;
            ExprNode *label = s->right;
            dropNode(s);
            dropped |= expandStatement(l, list);
            s = newOpNode(OP_JUMP, label, nullptr);
        }
        break;
    default: {
        uint32_t p = ic_op_props(static_cast<int>(s->op));
        if ((s->op == OP_ID && s->sym != nullptr && ((s->sym->locFlags & 0x10) || isVolatileNode(s))) ||
            (s->op == OP_DEREF && isVolatileNode(s))) {
            break;
        }
        // A volatile member of a number's or a pointer's type read for
        // nothing (vs.m;) is read alone: neither the other members nor the
        // whole structure (which no rule reads past four bytes).
        if (s->op == OP_MEMBER && isVolatileNode(s) && typeUnqual(s->type) != nullptr &&
            (typeUnqual(s->type)->kind == TK_BASIC || typeUnqual(s->type)->kind == TK_POINTER ||
             typeUnqual(s->type)->kind == TK_ENUM)) {
            break;
        }
        // A read of a temporary the compiler made (the address a sequence
        // worked out once and yields) is no part the program wrote to no
        // effect.
        if (s->op == OP_ID && s->sym != nullptr && (s->sym->flags & SF_MADE)) {
            freeTree(s);
            return false;
        }
        if (!(p & (OPP_SIDE_EFFECT | 0x4000))) {
            // What has no effect goes; an operand that has effects stays as a
            // statement of its own, and the nodes above it (a conversion of a
            // change whose low byte is read elsewhere,
            // (unsigned char)(la[i] += 5), or the read left of a store into
            // a variable nothing reads, y = fb[--i]) are no part the program
            // wrote to no effect: only an operand with none is.
            uint32_t ar = p & OPP_ARITY;
            ExprNode *l = ar != OPP_LEAF ? s->left : nullptr;
            ExprNode *r = ar == OPP_BINARY ? s->right : nullptr;
            const bool effects = nodeEffects(s) != 0;
            if (s->op == OP_CONV) {
                freeTree(r);
                r = nullptr;
            }
            dropNode(s);
            // A constant or an object's address beside an operand with
            // effects (the array of fb[--i]) goes without a word.
            auto operand = [&](ExprNode *o) {
                if (effects && ((ic_op_props(static_cast<int>(o->op)) & OPP_CONSTLIKE) || isConstAddr(o))) {
                    freeTree(o);
                    return false;
                }
                return expandStatement(o, list);
            };
            bool partDropped = false;
            if (l != nullptr) partDropped |= operand(l);
            if (r != nullptr) partDropped |= operand(r);
            return !effects || partDropped;
        }
        break;
    }
    }
    // A chain of assignments of wider values (a = b = c, a = --b): the inner one
    // becomes a statement of its own, and the outer one reads back what it
    // stored (unless that is volatile or reached through side effects).
    auto isStore = [](const ExprNode *n) {
        return n != nullptr && (n->op == OP_ASSIGN || ic_op_plain(static_cast<int>(n->op)) != OP_NONE);
    };
    // A value that has effects of its own before it (a wider store whose
    // low byte is read back: (unsigned char)(a32[j] = 1)), stored through an
    // address that steps something (va[--i & 3] = ..., also inside a chain
    // of stores: x = va[--i & 3] = ...): no rule takes the step and the
    // effects in one statement, so the effects come first, as a statement
    // of their own.
    if (isStore(s)) {
        ExprNode **at = &s;
        bool steps = false;
        while (*at != nullptr && ((*at)->op == OP_CONV || isStore(*at))) {
            if ((*at)->op == OP_CONV) {
                at = &(*at)->left;
                continue;
            }
            steps |= (*at)->left != nullptr && (nodeEffects((*at)->left) & 1) != 0;
            at = &(*at)->right;
        }
        if (ExprNode *seq = *at;
            steps && seq != nullptr && seq->op == OP_SEQ && seq->left != nullptr && seq->right != nullptr) {
            ExprNode *effects = seq->left;
            *at = seq->right;
            dropNode(seq);
            forgetEffects(s);
            dropped |= expandStatement(effects, list);
            return expandStatement(s, list) || dropped;
        }
    }
    // A float changed or stored through an address that steps or reads a
    // volatile object, whose value is converted or worked on
    // (x = fb[--i] -= 1 with x an integer, x = (*p++ *= 2) * k,
    // x = vf[vi & 1] -= 6), and a value of any type so changed that is
    // converted to a float (f = vl[vi & 1] *= 3): no rule takes what such a
    // store leaves while its address steps, and the routine that converts
    // the value would take the address worked out once after the change
    // that uses it; so the store goes into a temporary of its own type
    // first, which the statement then reads. A store in a branch of "?",
    // "&&" or "||" stays where it is.
    if (isStore(s) && s->right != nullptr) {
        auto addressed = [&isStore](ExprNode *n) {
            return n != nullptr && isStore(n) && n->left != nullptr && n->type != nullptr &&
                   ((nodeEffects(n->left) & 1) != 0 || treeHasVolatile(n->left));
        };
        ExprNode **found = nullptr;
        std::function<void(ExprNode **)> find = [&](ExprNode **at) {
            ExprNode *n = *at;
            if (n == nullptr || found != nullptr || n->op == OP_COND || n->op == OP_LAND || n->op == OP_LOR) return;
            if (at != &s->right && addressed(n) && typeArith(n->type) == AC_FLOAT) {
                found = at;
                return;
            }
            if (n->op == OP_CONV && n->type != nullptr && typeArith(n->type) == AC_FLOAT && addressed(n->left)) {
                found = &n->left;
                return;
            }
            uint32_t ar = ic_op_props(static_cast<int>(n->op)) & OPP_ARITY;
            if (ar == OPP_UNARY || ar == OPP_BINARY) find(&n->left);
            if (ar == OPP_BINARY && n->op != OP_CONV) find(&n->right);
        };
        find(&s->right);
        if (found != nullptr) {
            if (ExprNode *t = tempFor(typeUnqual((*found)->type)); t != nullptr) {
                ExprNode *store = *found;
                *found = copyTree(t);
                forgetEffects(s);
                dropped |= expandStatement(newOpNode(OP_ASSIGN, t, store), list);
                return expandStatement(s, list) || dropped;
            }
        }
    }
    if (isStore(s) && isStore(s->right) && s->right->left != nullptr && typeSize(s->right->type) > 1 &&
        nodeEffects(s->right->left) == 0 && !isVolatileNode(s->right->left)) {
        ExprNode *inner = s->right;
        s->right = copyTree(inner->left);
        dropped |= expandStatement(inner, list);
        return expandStatement(s, list) || dropped;
    }
    // x = v & x (or |, ^) with x read through an address of its own: the
    // operands are swapped, so that the store becomes x &= v like x = x & v
    // (v with a call and x reached through a pointer found no rule).
    if (s->op == OP_ASSIGN && s->left != nullptr && s->right != nullptr && nodeEffects(s->left) == 0 &&
        !treeHasVolatile(s->left)) {
        ExprNode *op = s->right;
        while (op->op == OP_CONV && op->left != nullptr) op = op->left;
        if ((op->op == OP_AND || op->op == OP_OR || op->op == OP_XOR) && op->left != nullptr && op->right != nullptr) {
            const ExprNode *r = op->right;
            while (r->op == OP_CONV && r->left != nullptr) r = r->left;
            const ExprNode *l = op->left;
            while (l->op == OP_CONV && l->left != nullptr) l = l->left;
            if (treeEqual(r, s->left) && !treeEqual(l, s->left)) std::swap(op->left, op->right);
        }
    }
    // A structure of more than 8 bytes returned by a call: the call becomes a
    // statement of its own, and its result, left at the start of the
    // callee's parameter area, is copied from there as a named object (the
    // byte rules and the rules that name a call result stop at 8 bytes). A
    // destination the copy routine takes gets the result through a
    // temporary first: the routine's parameters may share the callee's area.
    if (s->op == OP_ASSIGN && s->left != nullptr && s->right != nullptr && s->right->op == OP_CALL &&
        resultAreaFunc(s->right) != nullptr && s->type != nullptr && typeUnqual(s->type)->kind == TK_STRUCT &&
        typeSize(s->type) > 8) {
        if (Symbol *area = funcParamSym(resultAreaFunc(s->right)); area != nullptr) {
            TypeNode *type = typeUnqual(s->type);
            markResultStored(resultAreaFunc(s->right));
            ExprNode *call = s->right;
            ExprNode *dest = s->left;
            dropNode(s);
            dropped |= expandStatement(call, list);
            ExprNode *result = newIdNode(area);
            result->type = type;
            result->targets = nullptr;
            if (dest->op != OP_ID) {
                if (ExprNode *t = tempFor(type); t != nullptr) {
                    dropped |= expandStatement(newOpNode(OP_ASSIGN, copyTree(t), result), list);
                    result = t;
                }
            }
            return expandStatement(newOpNode(OP_ASSIGN, dest, result), list) || dropped;
        }
    }
    // Before the pointers' targets are known a call through a pointer has
    // no area to copy such a result from: a destination other than a named
    // object gets it through a temporary, as it does from that area later
    // (no rule stores a call's result of more than 8 bytes through an
    // address). A smaller structure stored through a pointer goes through a
    // temporary from any call (no rule stores a call's structure through a
    // pointer).
    if (s->op == OP_ASSIGN && s->left != nullptr && s->left->op != OP_ID && s->right != nullptr &&
        s->right->op == OP_CALL && s->right->left != nullptr && s->type != nullptr &&
        typeUnqual(s->type)->kind == TK_STRUCT &&
        (typeSize(s->type) > 8 ? s->right->left->op != OP_ID && resultAreaFunc(s->right) == nullptr
                               : s->left->op == OP_DEREF)) {
        if (ExprNode *t = tempFor(typeUnqual(s->type)); t != nullptr) {
            ExprNode *call = s->right;
            ExprNode *dest = s->left;
            dropNode(s);
            dropped |= expandStatement(newOpNode(OP_ASSIGN, copyTree(t), call), list);
            return expandStatement(newOpNode(OP_ASSIGN, dest, t), list) || dropped;
        }
    }
    // Such a result read elsewhere (an argument, a member of the result):
    // the call becomes an assignment of its own before this statement, into
    // a temporary, or for a member read through the result's address straight
    // from the callee's parameter area when the statement makes no other call
    // that could reuse that area.
    {
        // A smaller result is taken out only where its address is taken (a
        // member read in a condition found no rule).
        auto bigCall = [](const ExprNode *n, bool addressed) {
            return n->op == OP_CALL && resultAreaFunc(n) != nullptr && n->type != nullptr &&
                   typeUnqual(n->type) != nullptr && typeUnqual(n->type)->kind == TK_STRUCT &&
                   (typeSize(n->type) > 8 || addressed) && funcParamSym(resultAreaFunc(n)) != nullptr;
        };
        // Where a call stands: a child link of its parent, or an entry of an
        // argument list.
        struct Found {
            ExprNode **at = nullptr;
            Vector *list = nullptr;
            unsigned index = 0;
            bool addressed = false;
            ExprNode *get() const { return at != nullptr ? *at : static_cast<ExprNode *>(vec_get(list, index)); }
            void set(ExprNode *n) const {
                if (at != nullptr) *at = n;
                else vec_set(list, n, index);
            }
        };
        std::vector<Found> found;
        unsigned calls = 0;
        std::function<void(const Found &)> find = [&](const Found &where) {
            ExprNode *n = where.get();
            if (n == nullptr) return;
            if (n->op == OP_CALL) ++calls;
            if (n != s && bigCall(n, where.addressed)) {
                found.push_back(where);
                return;
            }
            // A call in one branch of "?", "&&" or "||" runs only when that
            // branch is taken: it stays where it is.
            if (n != s && (n->op == OP_COND || n->op == OP_LAND || n->op == OP_LOR)) return;
            uint32_t ar = ic_op_props(static_cast<int>(n->op)) & OPP_ARITY;
            if (ar == OPP_UNARY || ar == OPP_BINARY) {
                Found below;
                below.at = &n->left;
                below.addressed = n->op == OP_ADDR || n->op == OP_MEMBER;
                find(below);
            }
            if (ar == OPP_BINARY) {
                Found below;
                below.at = &n->right;
                find(below);
            }
            if (n->children != nullptr)
                for (unsigned i = 0; i < vec_size(n->children); ++i) {
                    Found below;
                    below.list = n->children;
                    below.index = i;
                    find(below);
                }
        };
        Found top;
        top.at = &s;
        find(top);
        for (const Found &f : found) {
            ExprNode *call = f.get();
            Symbol *callee = resultAreaFunc(call);
            TypeNode *type = typeUnqual(call->type);
            if (f.addressed && calls == 1) {
                markResultStored(callee);
                ExprNode *result = newIdNode(funcParamSym(callee));
                result->type = type;
                result->targets = nullptr;
                f.set(result);
                dropped |= expandStatement(call, list);
                continue;
            }
            // The statement's other calls would find the area in use: the
            // result goes into a temporary like an argument (f(g().member),
            // g().a * h().b).
            ExprNode *t = tempFor(type);
            if (t == nullptr) continue;
            f.set(copyTree(t));
            dropped |= expandStatement(newOpNode(OP_ASSIGN, t, call), list);
        }
    }
    // A store whose destination needs a call (a function, or a run-time
    // routine for * / % or a shift by a variable count) and whose value needs
    // one too: results left in a callee's parameter area (the value's, or the
    // destination's index) are overwritten by the other side's calls, whose
    // areas they may share (callees of one caller are overlaid), so the value
    // is computed into a temporary first.
    ExprNode *valueRoot = s->right;
    while (valueRoot != nullptr && valueRoot->op == OP_CONV) valueRoot = valueRoot->left;
    if (isStore(s) && s->left != nullptr && valueRoot != nullptr && mayCall(valueRoot) && mayCall(s->left)) {
        if (ExprNode *t = tempFor(typeUnqual(s->right->type)); t != nullptr) {
            // The copy is taken first: expanding the store may free t (a
            // conditional value becomes branches that store copies of it).
            ExprNode *value = s->right;
            s->right = copyTree(t);
            dropped |= expandStatement(newOpNode(OP_ASSIGN, t, value), list);
        }
    }
    // A value changed in place through an address that reads a volatile
    // variable (larr[i] |= v, i volatile): the variable is read once into a
    // temporary first, so the address may be worked out more than once.
    if (isStore(s) && s->op != OP_ASSIGN && s->left != nullptr && s->left->op != OP_ID && !mayCall(s->left)) {
        std::vector<ExprNode **> reads;
        std::function<void(ExprNode **)> object;
        std::function<void(ExprNode **)> find = [&](ExprNode **at) {
            ExprNode *n = *at;
            // An address reads nothing: a volatile array indexed there
            // stays where it is (a copy of it was changed instead).
            if (n == nullptr || n->op == OP_ADDR) return;
            if (n != s->left && n->op == OP_ID && n->type != nullptr && isVolatileNode(n) && typeSize(n->type) >= 1 &&
                typeSize(n->type) <= 4 && typeArith(n->type) != AC_FLOAT) {
                reads.push_back(at);
                return;
            }
            // What a store inside the address stores into (larr[i++] |= v)
            // is an object too: its copy would be stepped in place of it.
            if (n->op == OP_ASSIGN || n->op == OP_POSTINC || n->op == OP_POSTDEC || isStore(n)) {
                object(&n->left);
                find(&n->right);
                return;
            }
            uint32_t ar = ic_op_props(static_cast<int>(n->op)) & OPP_ARITY;
            if (ar == OPP_UNARY || ar == OPP_BINARY) find(&n->left);
            if (ar == OPP_BINARY) find(&n->right);
        };
        // The object changed is not a read of its own: a volatile
        // structure whose bit-field or member is changed (st.flag = 1) is
        // changed in place; only an address that reaches it reads.
        object = [&](ExprNode **at) {
            ExprNode *n = *at;
            if (n == nullptr || n->op == OP_ID) return;
            if (n->op == OP_DEREF) {
                find(&n->left);
            } else if (n->op == OP_BITFIELD || n->op == OP_MEMBER) {
                object(&n->left);
            } else {
                find(at);
            }
        };
        object(&s->left);
        for (ExprNode **at : reads) {
            ExprNode *t = tempFor(typeUnqual((*at)->type));
            if (t == nullptr) continue;
            ExprNode *read = *at;
            *at = copyTree(t);
            dropped |= expandStatement(newOpNode(OP_ASSIGN, t, read), list);
        }
        // The nodes above a replaced read still had it cached that they
        // touch a volatile object (the address was then taken as one that
        // must be worked out once, and no rule changed the value in place):
        // their effects are worked out again, so that with the read gone the
        // address may be computed twice and the simplifier turns an update
        // that cannot be done in place through it (larr[i] |= v of a long)
        // into x = x op v.
        if (!reads.empty()) forgetEffects(s);
    }
    // On Qel12 a wider value changed in place through an address that needs
    // a call finds no rule for most operators (the address would wait in a
    // btemp byte the operation itself uses): the value is read into a
    // temporary, changed there and stored back, when the address may be
    // worked out twice.
    if (targetmodel().family == kQel12 && isStore(s) && s->op != OP_ASSIGN && s->left != nullptr &&
        s->left->type != nullptr && typeSize(s->left->type) > 1 && typeArith(s->left->type) != AC_FLOAT &&
        s->left->op != OP_ID && s->left->op != OP_BITFIELD && mayCall(s->left) && nodeEffects(s->left) == 0 &&
        !treeHasVolatile(s->left)) {
        if (ExprNode *t = tempFor(typeUnqual(s->left->type)); t != nullptr) {
            ExprNode *dest = s->left;
            ExprNode *back = newOpNode(OP_ASSIGN, dest, copyTree(t));
            s->left = copyTree(t);
            dropped |= expandStatement(newOpNode(OP_ASSIGN, t, copyTree(dest)), list);
            dropped |= expandStatement(s, list);
            return expandStatement(back, list) || dropped;
        }
    }
    // A volatile object changed in place is read once and written once: a
    // change that the rules do a step at a time on the object itself (a
    // shift, a product, a sum carried into the higher bytes) is done in a
    // temporary, which is then stored.
    if (volatileChangeInTemp(s)) {
        // A value with side effects may hold statements of its own that
        // come out first: it gets a temporary of its own.
        TypeNode *type = typeUnqual(s->left->type);
        if (ExprNode *t = (nodeEffects(s->right) & 1) ? tempFor(type) : sharedTempFor(type); t != nullptr) {
            ExprNode *dest = s->left;
            ExprNode *back = newOpNode(OP_ASSIGN, dest, copyTree(t));
            s->left = copyTree(t);
            forgetEffects(s);
            dropped |= expandStatement(newOpNode(OP_ASSIGN, t, copyTree(dest)), list);
            dropped |= expandStatement(s, list);
            return expandStatement(back, list) || dropped;
        }
    }
    // The statement stays: conditional values become branches, post-
    // increments move behind it.
    SplitCtx split{list, makesSeveralCalls(s), s};
    s = walkTree(WALK_NODE_RIGHT_LEFT, &split, s, splitCondValues, false, false, true);
    if (s == nullptr) return dropped;
    unsigned at = vec_push(list, s);
    IncDecContext ctx{list};
    ctx.at = at;
    ctx.root = s;
    ctx.hasCall = findNode(s, nullptr, anyCallFn) != nullptr;
    const unsigned before = vec_size(list);
    ExprNode *result = walkTree(WALK_POST_RIGHT_FIRST, &ctx, s, expandIncDec, false, false, true);
    // A step taken out of the statement, ahead of it (*++p) or behind it
    // (la[j++] |= v), leaves the nodes above it with the side effects
    // nodeEffects cached for them: the statement is split afterwards by
    // what they say (the address may now be worked out twice, and a value
    // that no rule changes in place there is read, changed and stored back).
    if (vec_size(list) != before) forgetEffects(result);
    unsigned index = at + ctx.inserted;
    if (nodeEffects(result) != 0) {
        vec_set(list, result, index);
    } else {
        vec_remove_at(list, index);
        freeTree(result);
    }
    return dropped;
}

bool expandAssign(ExprNode *stmt, Vector *out) {
    if (stmt == nullptr) return false;
    if (stmt->srcFile != nullptr) {
        gen.curSrcFile = stmt->srcFile;
        gen.curSrcLine = stmt->srcLine;
    }
    const char *comment = stmt->comment;
    stmt->comment = nullptr;
    unsigned before = vec_size(out);
    static unsigned depth = 0;
    if (++depth == 1) holdStepTemps(stmt);
    bool dropped = expandStatement(stmt, out);
    if (--depth == 0) releaseStepTemps();
    if (comment != nullptr && vec_size(out) > 0) {
        unsigned at = vec_size(out) > before ? before : vec_size(out) - 1;
        static_cast<ExprNode *>(vec_get(out, at))->comment = comment;
    }
    return dropped;
}
