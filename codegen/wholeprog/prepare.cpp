// Preparation rounds: each phase of the whole-program driver lays out the
// functions' parameters again, rebuilds their statements from the node
// sequences as read, rewrites and expands them, and counts the uses of
// variables; and the use marks between the rounds (written and modified
// objects, unused objects).
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <utility>
#include <string>

#include "alert.h"
#include "asmwriter.h"
#include "callgraph.h"
#include "compile.h"
#include "emit.h"
#include "exprnode.h"
#include "flow.h"
#include "funcsyms.h"
#include "genmar.h"
#include "levelasm.h"
#include "icode.h"
#include "opnode.h"
#include "pointers.h"
#include "predicates.h"
#include "regions.h"
#include "regmodel.h"
#include "simplify.h"
#include "stringcache.h"
#include "symtypes.h"
#include "targetmem.h"
#include "treewalk.h"
#include "vector.h"
#include "wpp.h"


namespace {

constexpr unsigned kMsgNoStatement = 759;
constexpr unsigned kMsgExpandFailed = 760;
constexpr unsigned kMsgUnused = 1090;
constexpr unsigned kWalkNodeRightLeft = 0124;
constexpr unsigned kWalkNodeLeftRight = 0214;
constexpr unsigned kWalkPostRightFirst = 0412;

uint32_t resultSize(Symbol *f) {
    TypeNode *t = typeUnqual(f->type);
    if (!t || t->kind != TK_FUNCTION) return 0;
    // A bit result travels as a byte of 0 or 1.
    if (isBitType(t->inner)) return 1;
    return typeSize(t->inner);
}

bool returnsValue(Symbol *f) {
    TypeNode *t = typeUnqual(f->type);
    if (!t || t->kind != TK_FUNCTION) return false;
    return typeArith(t->inner) != AC_NONE || typeSize(t->inner) != 0;
}

// Whether a returned value of this size goes through the parameter area
// rather than the working register.
bool resultInMemory(Symbol *f, uint32_t size) {
    bool wide = targetmodel().family == 1 || (f->locFlags & (LF_HW_STACK | LF_ARG_IN_W));
    return size > 1 || (wide && size > 0);
}


void freeStatements(FuncInfo *fi) { freeFuncStatements(fi); }

std::vector<ExprNode *> allStatements(FuncInfo *fi) {
    std::vector<ExprNode *> all;
    if (fi->headStatement) all.push_back(fi->headStatement);
    for (unsigned i = 0; i < vec_size(fi->statements); ++i) all.push_back(static_cast<ExprNode *>(vec_get(fi->statements, i)));
    return all;
}

void setStatements(FuncInfo *fi, const std::vector<ExprNode *> &all) {
    fi->headStatement = nullptr;
    vec_clear(fi->statements);
    for (ExprNode *s : all) {
        if (!s) continue;
        if (!fi->headStatement) fi->headStatement = s;
        else vec_push(fi->statements, s);
    }
}

// Expands one statement into the list; the messages of a failed expansion
// unless `quiet` (a value the program drops, not one the user wrote to no
// effect).
void expandInto(ExprNode *stmt, std::vector<ExprNode *> &out, bool quiet = false) {
    Vector *list = vec_new();
    bool failed = expandAssign(stmt, list);
    if (failed && !quiet) alert_report_once(vec_size(list) == 0 ? kMsgNoStatement : kMsgExpandFailed);
    for (unsigned i = 0; i < vec_size(list); ++i) out.push_back(static_cast<ExprNode *>(vec_get(list, i)));
    vec_free(list);
}

// A store into a variable that is never read was left out when the
// statement was rebuilt, and what stayed of it has no effect: the statement
// goes as a whole (it is not a statement that generates no code).
bool droppedStore(const NodeSeq &seq, const ExprNode *tree) {
    if (seq.size() == 0) return false;
    const uint32_t rootOp = seq.rootOp();
    uint32_t p = ic_op_props(static_cast<int>(rootOp));
    if ((p & OPP_ARITY) != OPP_BINARY || !(p & OPP_SIDE_EFFECT) || (p & 0x4000)) return false;
    return tree->op != rootOp && nodeEffects(const_cast<ExprNode *>(tree)) == 0;
}

ExprNode *copyLocalsInto(Symbol *copy, ExprNode *tree);

// A call's result read from the callee's parameter area, named so as the
// program was read (a structure over 8 bytes): in a function of an
// interrupt level, the callee's copy for that level leaves it in the copy's
// own area, and stores it there.
ExprNode *levelResultArea(void *ctx, ExprNode *node, bool, bool, bool) {
    if (node->op != OP_ID || node->sym == nullptr) return node;
    Symbol *owner = node->sym->owner;
    if (owner == nullptr || owner->paramArea != node->sym) return node;
    Symbol *copy = symForLevel(owner, *static_cast<const uint32_t *>(ctx));
    if (copy == owner) return node;
    node->sym = funcParamSym(copy);
    copy->flags |= SF_RESULT_USED;
    return node;
}

// Statements rebuilt from the node sequences as read.
void rebuildStatements(Symbol *f, FuncInfo *fi) {
    freeStatements(fi);
    // The statements of the last compilation's blocks go too: the
    // compilation after this preparation builds the blocks again.
    for (FlowBlock *b : funcFlow(f).blocks) {
        for (ExprNode *s : b->stmts) freeTree(s);
        b->stmts.clear();
    }
    std::vector<ExprNode *> built;
    const AsmRenames asmRenames = f->copyOf ? levelCopyAsmRenames(f, fi->nodeSeqs) : AsmRenames{};
    for (const std::shared_ptr<const NodeSeq> &seq : fi->nodeSeqs) {
        const char *comment = seq->firstComment();
        ExprNode *tree = seq->toTree();
        if (!tree) continue;
        if (f->copyOf) tree = copyLocalsInto(f, tree);
        if (tree->op == OP_ASM) renameLevelCopyAsm(tree, asmRenames);
        if (uint32_t mask = f->levelMask; mask != 0)
            tree = walkTree(kWalkNodeLeftRight, &mask, tree, levelResultArea, false, false, false);
        if (droppedStore(*seq, tree)) {
            freeTree(tree);
            continue;
        }
        gen.curSrcLine = tree->srcLine;
        if (tree->srcFile) gen.curSrcFile = tree->srcFile;
        tree = simplifyTree(tree);
        if (tree) tree = nodeRewrite(tree);
        if (!tree) continue;
        tree->comment = comment;
        tree = simplify(tree);
        if (!tree) continue;
        // The rewrite's matching is done: the flow rounds cover copies.
        releaseTreeLabels(tree);
        built.push_back(tree);
    }
    setStatements(fi, built);
}

// A bit value returned becomes a byte of 0 or 1 (a constant, or "v ? 1 : 0",
// which the expansion takes apart into two returns of constants).
static void byteOfBit(ExprNode *s) {
    ExprNode *v = s->left;
    if (!isBitType(v->type)) return;
    TypeNode *byte = typeNamed("uc");
    ExprNode *bare = v;
    while (bare->op == OP_CONV && bare->left != nullptr) bare = bare->left;
    if (bare->op == OP_CONST) {
        s->left = newTypedConst(bare->value != 0 ? 1 : 0, byte);
        freeTree(v);
    } else {
        s->left = oneOrZero(v, byte);
    }
    s->type = byte;
}

// Return statements of a function that returns a value.
void rewriteReturns(Symbol *f, FuncInfo *fi, bool early) {
    if (!returnsValue(f)) return;
    uint32_t size = resultSize(f);
    std::vector<ExprNode *> out;
    for (ExprNode *s : allStatements(fi)) {
        if (s->op != OP_RETURN || !s->left) {
            out.push_back(s);
            continue;
        }
        if (!early && !(f->flags & SF_RESULT_USED)) {
            const char *old = s->comment;
            ExprNode *value = s->left;
            s->left = nullptr;
            gen.curSrcLine = s->srcLine;
            freeNode(s);
            std::vector<ExprNode *> parts;
            // Only the value's side effects stay: a constant or a plain read
            // leaves nothing, and that is no fault of the return statement.
            expandInto(value, parts, true);
            if (!parts.empty()) {
                const char *note = sc_printf("%s;\tReturn value of %s is never used\n", "", f->asmName);
                parts[0]->comment = old ? sc_concat(note, old) : note;
            }
            out.insert(out.end(), parts.begin(), parts.end());
            continue;
        }
        byteOfBit(s);
        if (resultInMemory(f, size)) {
            Symbol *area = funcParamSym(f);
            s->op = OP_ASSIGN;
            s->right = s->left;
            s->left = newIdNode(area);
            // A pointer is stored in the result's size, which the targets of
            // every return statement settle: a value of another size (an
            // address in program memory where others return RAM pointers) is
            // widened by the assignment.
            TypeNode *stored = typeIsPointer(s->type) && typeIsPointer(s->right->type) ? s->type : s->right->type;
            s->left->type = stored;
            s->type = stored;
            s->flags |= NF_RETURN_ASSIGN;
        }
        out.push_back(s);
    }
    setStatements(fi, out);
}

// A second expansion of every statement, after simplification and rewrites.
void expandStatements(Symbol *f, FuncInfo *fi) {
    for (auto *list : {&f->params, &f->autos})
        for (Symbol *s : *list) s->locFlags &= ~LF_IN_REGISTER;
    std::vector<ExprNode *> out;
    for (ExprNode *s : allStatements(fi)) {
        gen.curSrcLine = s->srcLine;
        if (s->srcFile) gen.curSrcFile = s->srcFile;
        ExprNode *t = simplify(s);
        if (t) t = nodeRewrite(t);
        if (!t) continue;
        releaseTreeLabels(t);
        expandInto(t, out);
    }
    setStatements(fi, out);
}

// The object an assignment writes: through one bit-field or member access.
ExprNode *assignedObject(ExprNode *lhs) {
    if (lhs && (lhs->op == OP_BITFIELD || lhs->op == OP_MEMBER) && lhs->left) return lhs->left;
    return lhs;
}

void markTargets(ExprNode *deref, uint32_t marks) {
    if (!deref || deref->op != OP_DEREF || !deref->left || !deref->left->targets) return;
    for (Symbol *t : pointerTargetSyms(static_cast<PointerInfo *>(deref->left->targets))) t->flags |= marks;
}

struct MarkCtx {
    Symbol *func;
    bool nested;
};

ExprNode *markWalk(void *ctx, ExprNode *node, bool conditional, bool second, bool valueUsed);

void walkValue(MarkCtx *m, ExprNode *value) {
    MarkCtx inner{m->func, true};
    walkTree(kWalkNodeLeftRight, &inner, value, markWalk, false, false, true);
}

ExprNode *markWalk(void *ctx, ExprNode *node, bool, bool, bool) {
    auto *m = static_cast<MarkCtx *>(ctx);
    if (node->op == OP_ID) {
        if (m->func && node->sym) noteUser(node->sym, m->func);
        if (node->sym) ++node->sym->useCount;
        return node;
    }
    uint32_t props = ic_op_props(static_cast<int>(node->op));
    bool assignLike = (props & OPP_ARITY) == OPP_BINARY && (props & OPP_SIDE_EFFECT) && !(props & OPP_WALK_FLAG);
    if (!assignLike) {
        MarkCtx *next = m;
        (void)next;
        return node;
    }
    ExprNode *obj = assignedObject(node->left);
    if (node->op == OP_ASSIGN) {
        if (obj && obj->op == OP_ID && obj->sym) {
            obj->sym->flags |= SF_WRITTEN | SF_MODIFIED;
            walkValue(m, node->right);
            return nullptr;
        }
        if (obj && obj->op == OP_REG) return node;
        markTargets(obj, SF_WRITTEN | SF_MODIFIED);
        return node;
    }
    if (obj && obj->op == OP_ID && obj->sym) {
        obj->sym->flags |= SF_MODIFIED;
        if (!m->nested) {
            // The object itself is still a use of the variable.
            if (m->func) noteUser(obj->sym, m->func);
            ++obj->sym->useCount;
            walkValue(m, node->right);
            return nullptr;
        }
        return node;
    }
    if (obj && obj->op == OP_REG) return node;
    markTargets(obj, SF_MODIFIED);
    return node;
}

bool isCall(ExprNode *n, void *) { return n->op == OP_CALL || n->op == OP_CALLZAP; }

struct HoistCtx {
    Symbol *func;
    std::vector<ExprNode *> pending;
    ExprNode *stmt;
    size_t made = 0;  // values hoisted so far in the function
    size_t wide = 0;  // program-memory reads hoisted so far in the statement
    size_t inPlace[5] = {};  // operands of in-place changes hoisted in the statement, by size
};

// Temporaries of hoisted values, kept per function and by the order in
// which the function's values are hoisted, so that every round reuses the
// same ones.
std::map<std::pair<Symbol *, size_t>, Symbol *> &hoistCache() {
    static std::map<std::pair<Symbol *, size_t>, Symbol *> cache;
    return cache;
}

// Moves a value into a temporary assigned before the statement; the value's
// place takes a read of the temporary.
ExprNode *hoistValue(HoistCtx *h, ExprNode *value) {
    auto key = std::make_pair(h->func, h->made++);
    Symbol *&t = hoistCache()[key];
    if (!t || typeSize(t->type) != typeSize(value->type)) {
        t = newTempVar(h->func, value, false);
    } else if (std::find(h->func->autos.begin(), h->func->autos.end(), t) == h->func->autos.end()) {
        h->func->autos.push_back(t);
    }
    if (std::find(h->func->hoistTemps.begin(), h->func->hoistTemps.end(), t) == h->func->hoistTemps.end())
        h->func->hoistTemps.push_back(t);
    ExprNode *target = newIdNode(t);
    target->type = value->type;
    ExprNode *save = newOpNode(OP_ASSIGN, target, value);
    save->type = value->type;
    save->srcLine = value->srcLine;
    save->srcFile = value->srcFile;
    save->comment = h->stmt ? h->stmt->comment : nullptr;
    h->pending.push_back(save);
    ExprNode *use = newIdNode(t);
    use->type = value->type;
    return use;
}

// Moves a value into a temporary that lives within its statement: the
// statements share such temporaries (by a key apart from the keys of the
// other hoisted values).
ExprNode *hoistForStatement(HoistCtx *h, ExprNode *value, size_t key) {
    const size_t made = h->made;
    h->made = key;
    ExprNode *use = hoistValue(h, value);
    h->made = made;
    return use;
}

// An argument already stored in a callee's parameter area could be
// overwritten by a call in a later argument, whose frame may share that
// memory: such later values are computed into temporaries first.
// Likewise the result of a call left in the callee's parameter area while
// the other operand of the same operator calls a function: frames of
// functions that are never active together share memory, so the left
// operand is computed into a temporary first.
// A value read from program memory: through a pointer into it, or from a
// constant object there (indexed or at an offset).
bool fromProgramMemory(const ExprNode *n) {
    if (!n) return false;
    if (evalPredicate(n, kPredIsCode)) return true;
    if (n->op != OP_DEREF) return false;
    const ExprNode *a = n->left;
    while (a && a->op == OP_ADD) a = a->left;
    return a && a->op == OP_ADDR && a->left && a->left->op == OP_ID && evalPredicate(a, kPredIsCode);
}

// On Qel12 a value of 3 or 4 bytes read from program memory needs one of the
// two temporaries of its width that the string table leaves alone: two such
// operands of one operator cannot both be read there, so the left one is
// read into a temporary in data memory first.
bool twoWideProgramReads(const ExprNode *node) {
    if (targetmodel().family != kQel12 || !node->left || !node->right) return false;
    switch (node->op) {
    case OP_EQ: case OP_NE: case OP_LT: case OP_LE: case OP_GT: case OP_GE:
    case OP_ADD: case OP_SUB: case OP_AND: case OP_OR: case OP_XOR:
        break;
    default:
        return false;
    }
    for (const ExprNode *o : {node->left, node->right}) {
        const uint32_t size = o->type ? typeSize(o->type) : 0;
        if ((size != 3 && size != 4) || !fromProgramMemory(o)) return false;
    }
    return true;
}

bool isNamed(ExprNode *n, void *) { return n->op == OP_ID && n->sym != nullptr; }
bool sameTree(ExprNode *n, void *ctx) { return treeEqual(n, static_cast<const ExprNode *>(ctx)); }

// A nested call of a callee that owns the parameter area s and takes a
// parameter as the area holds it: its arguments store fewer values than it
// has parameters. The in-place change of an argument (x = a >> n taken
// apart into x = a; x >>= n) becomes a call f(x, n) whose store x = x is
// dropped: that call reads what the part before it stored.
bool callReadsArea(ExprNode *call, const Symbol *s) {
    if (!isCall(call, nullptr)) return false;
    size_t stores = 0;
    if (call->right != nullptr && call->right->op == OP_CALLARGS && call->right->children != nullptr)
        for (unsigned i = 0; i < vec_size(call->right->children); ++i) {
            const auto *a = static_cast<const ExprNode *>(vec_get(call->right->children, i));
            const uint32_t props = ic_op_props(static_cast<int>(a->op));
            if (a->op == OP_SEQ || ((props & OPP_ARITY) == OPP_BINARY && (props & OPP_SIDE_EFFECT))) ++stores;
        }
    for (Symbol *callee : callTargets(call))
        if (funcParamSym(callee) == s && stores < callee->params.size()) return true;
    return false;
}

// A read of the object s (a parameter area) other than through a store into
// it: the argument stores of a nested call of the callee that owns s change
// it before that call and read nothing that was stored there before, unless
// the call takes a parameter as the area holds it.
bool readsStored(const ExprNode *n, const Symbol *s) {
    if (n == nullptr) return false;
    if (n->op == OP_ID) return n->sym == s;
    if (callReadsArea(const_cast<ExprNode *>(n), s)) return true;
    const uint32_t props = ic_op_props(static_cast<int>(n->op));
    const uint32_t arity = props & OPP_ARITY;
    const bool store = arity == OPP_BINARY && (props & OPP_SIDE_EFFECT) && n->left != nullptr;
    if (store) {
        const ExprNode *t = findNode(n->left, nullptr, isNamed);
        if ((t == nullptr || t->sym != s) && readsStored(n->left, s)) return true;
        return readsStored(n->right, s);
    }
    if (n->children != nullptr)
        for (unsigned i = 0; i < vec_size(n->children); ++i)
            if (readsStored(static_cast<const ExprNode *>(vec_get(n->children, i)), s)) return true;
    if (arity == OPP_UNARY || arity == OPP_BINARY) {
        if (readsStored(n->left, s)) return true;
    }
    return arity == OPP_BINARY && readsStored(n->right, s);
}

// On Qel12 a byte read through an address that needs a call (a[i % 3]:
// the index comes back in the callee's parameter area) holds FSR, which
// is also the bank select: an other operand that must be worked out first
// reads its variables after FSR is loaded, and a temporary that holds it
// across the call does not survive the call. Such a byte is read into a
// temporary first when the other operand is more than a constant or a
// variable read in place.
ExprNode **calledIndexRead(ExprNode *node) {
    if (targetmodel().family != kQel12 || !node->left || !node->right) return nullptr;
    switch (node->op) {
    case OP_EQ: case OP_NE: case OP_LT: case OP_LE: case OP_GT: case OP_GE:
    case OP_ADD: case OP_SUB: case OP_AND: case OP_OR: case OP_XOR:
        break;
    default:
        return nullptr;
    }
    auto core = [](ExprNode *n) {
        while (n && n->op == OP_CONV && n->left) n = n->left;
        return n;
    };
    auto calledRead = [&](ExprNode *n) {
        n = core(n);
        return n && n->op == OP_DEREF && n->left && n->type && typeSize(n->type) == 1 &&
               findNode(n->left, nullptr, isCall) != nullptr;
    };
    auto simple = [&](ExprNode *n) {
        n = core(n);
        return n && (n->op == OP_CONST || n->op == OP_ID);
    };
    if (calledRead(node->left) && !simple(node->right) && !findNode(node->right, nullptr, isCall)) return &node->left;
    if (calledRead(node->right) && !simple(node->left) && !findNode(node->left, nullptr, isCall)) return &node->right;
    // A call's value against a wider value that is worked out in btemp
    // bytes ((int)(unsigned)c, sign-extended twice): that value was worked
    // out before the call, which destroys the btemp bytes. The call's value
    // waits in a temporary instead.
    // Only a chain of conversions over a plain operand is worked out that
    // way; other operands (a sum, say) are worked out after the call.
    auto convChain = [](const ExprNode *n) {
        int convs = 0;
        while (n->op == OP_CONV && n->left) {
            n = n->left;
            ++convs;
        }
        return convs >= 2 && (n->op == OP_ID || n->op == OP_DEREF);
    };
    for (ExprNode **at : {&node->left, &node->right}) {
        ExprNode *other = at == &node->left ? node->right : node->left;
        if (findNode(*at, nullptr, isCall) && !findNode(other, nullptr, isCall) && other->type &&
            typeSize(other->type) > 1 && convChain(other))
            return at;
    }
    return nullptr;
}

// A read of one of the function's own parameters.
bool readsParam(ExprNode *n, void *ctx) {
    const auto *f = static_cast<const Symbol *>(ctx);
    return n->op == OP_ID && n->sym != nullptr && std::find(f->params.begin(), f->params.end(), n->sym) != f->params.end();
}

// Whether `value` reads a temporary of the compiler that the statement
// stores outside `value` (the address of an element whose index steps,
// worked out into a pointer temporary by a part of a sequence before the
// value): moved ahead of the statement, the value would read the temporary
// before it is set. Parameter areas are left to the callers' own tests.
bool readsTempStoredElsewhere(ExprNode *stmt, ExprNode *value) {
    std::vector<const ExprNode *> stored;
    std::function<void(ExprNode *)> walk = [&](ExprNode *n) {
        if (n == nullptr || n == value) return;
        const uint32_t props = ic_op_props(static_cast<int>(n->op));
        const uint32_t arity = props & OPP_ARITY;
        if (arity == OPP_BINARY && (props & OPP_SIDE_EFFECT) && n->left != nullptr && n->left->op == OP_ID &&
            n->left->sym != nullptr && (n->left->sym->flags & SF_MADE) &&
            !(n->left->sym->owner != nullptr && n->left->sym->owner->paramArea == n->left->sym))
            stored.push_back(n->left);
        if (n->children != nullptr)
            for (unsigned i = 0; i < vec_size(n->children); ++i) walk(static_cast<ExprNode *>(vec_get(n->children, i)));
        if (arity == OPP_UNARY || arity == OPP_BINARY) walk(n->left);
        if (arity == OPP_BINARY) walk(n->right);
    };
    walk(stmt);
    for (const ExprNode *o : stored)
        if (findNode(value, const_cast<ExprNode *>(o), sameTree) != nullptr) return true;
    return false;
}

ExprNode *hoistNestedCalls(void *ctx, ExprNode *node, bool, bool, bool) {
    auto *h = static_cast<HoistCtx *>(ctx);
    if (twoWideProgramReads(node)) {
        // Such a temporary lives within its statement: the statements share
        // them (keys apart from those of the other hoisted values).
        constexpr size_t kWideKeys = size_t{1} << 20;
        node->left = hoistForStatement(h, node->left, kWideKeys + h->wide++);
        return node;
    }
    if (ExprNode **at = calledIndexRead(node)) {
        *at = hoistValue(h, *at);
        return node;
    }
    // A store whose address and value both call (a[i % 3] = x * y, also
    // a[i % 5] ^= c / 2): the value came back in its callee's parameter area
    // and was read from there after the address's call, which may share
    // that memory. The value waits in a temporary.
    if ((node->op == OP_ASSIGN || ic_op_plain(static_cast<int>(node->op)) != OP_NONE) && node->left &&
        node->right && findNode(node->left, nullptr, isCall) && findNode(node->right, nullptr, isCall) &&
        !readsTempStoredElsewhere(h->stmt, node->right)) {
        node->right = hoistValue(h, node->right);
        return node;
    }
    uint32_t props = ic_op_props(static_cast<int>(node->op));
    if ((props & OPP_ARITY) == OPP_BINARY && !(props & (OPP_SIDE_EFFECT | OPP_SEQUENCE | OPP_WALK_FLAG)) && node->left &&
        node->right && node->left->op != OP_TYPE && findNode(node->left, nullptr, isCall) &&
        findNode(node->right, nullptr, isCall) && !readsTempStoredElsewhere(h->stmt, node->left)) {
        node->left = hoistValue(h, node->left);
        return node;
    }
    if (!isCall(node, nullptr) || !node->right || node->right->op != OP_CALLARGS || !node->right->children) return node;
    Vector *args = node->right->children;
    // An argument worked out in steps in the parameter area around a call
    // of its own ((a >> 28) >> n: x = a; x = f(x, 28) in place of the
    // outer call's first parameter) keeps its steps together, as that call
    // reads what the step before it stored; the call also stores its own
    // arguments into an area that the outer call's may share. Such an
    // argument is stored first, before any other argument reaches the area
    // (C leaves the order of the arguments open).
    for (unsigned i = 1; i < vec_size(args); ++i) {
        auto *a = static_cast<ExprNode *>(vec_get(args, i));
        if (a == nullptr || a->op != OP_SEQ || findNode(a, nullptr, isCall) == nullptr) continue;
        // One that ends by loading a register (the byte a routine takes in
        // W) stays last: the stores of the others go through W.
        const ExprNode *last = a;
        while (last != nullptr && last->op == OP_SEQ) last = last->right;
        if (last != nullptr && last->left != nullptr && last->left->op == OP_REG) continue;
        vec_move(args, i, 0);
        break;
    }
    std::vector<Symbol *> callees = callTargets(node);
    // A callee that shares the caller's parameter area (both reached through
    // one function pointer): storing an argument overwrites the caller's
    // own parameters, which later arguments may still read.
    bool sharedArea = false;
    for (Symbol *g : callees)
        if (std::find(g->paramGroup.begin(), g->paramGroup.end(), h->func) != g->paramGroup.end()) sharedArea = true;
    bool stored = false;
    // The objects that the parts of the argument so far stored outside the
    // parameter area.
    std::vector<const ExprNode *> earlier;
    // An argument is one store, or several in a sequence (x = a - b taken
    // apart into x = a; x -= b), each of them into the parameter area: a
    // part of the sequence that reads what the parts before it stored is
    // not moved ahead of them.
    std::function<void(ExprNode *, bool)> store = [&](ExprNode *a, bool inSequence) {
        if (!a) return;
        if (a->op == OP_SEQ) {
            store(a->left, true);
            store(a->right, true);
            return;
        }
        uint32_t props = ic_op_props(static_cast<int>(a->op));
        if (!a->left || (props & OPP_ARITY) != OPP_BINARY || !(props & OPP_SIDE_EFFECT)) return;
        // Any call: a function that never runs together with the callee
        // may have its frame in the same memory, and one that reaches the
        // callee writes its parameter area (and no rule moves a wider call
        // result straight into an offset of another parameter area).
        // A part that changes the stored value in place (x -= b) keeps its
        // place; its value b is worked out first unless it reads what the
        // parts before it stored (a nested call's own argument stores into
        // the same area come before its call and read nothing of those).
        ExprNode *target = findNode(a->left, nullptr, isNamed);
        bool readsArea = inSequence && (target == nullptr || readsStored(a->right, target->sym));
        // Nor does a part that reads what a part before it stored outside
        // the area (the address of an element whose index steps, worked out
        // into a pointer temporary first).
        for (const ExprNode *o : earlier)
            if (a->right != nullptr && findNode(a->right, const_cast<ExprNode *>(o), sameTree) != nullptr)
                readsArea = true;
        bool parameter = target == nullptr || a->left->op == OP_REG ||
                         (target->sym->owner != nullptr && target->sym->owner->paramArea == target->sym);
        for (Symbol *g : callees)
            if (target != nullptr && (funcParamSym(g) == target->sym ||
                                      std::find(g->params.begin(), g->params.end(), target->sym) != g->params.end()))
                parameter = true;
        if (!parameter) earlier.push_back(a->left);
        // A temporary of the compiler stored first (that address) leaves
        // the area as it was.
        const bool intoArea = parameter || !(target->sym->flags & SF_MADE);
        if (stored && !readsArea && a->right &&
            (findNode(a->right, nullptr, isCall) || (sharedArea && findNode(a->right, h->func, readsParam)))) {
            // The number an in-place change takes ((u - p / 4) / 8: the area
            // holds u while p / 4 calls) waits in a temporary of its
            // statement, one for each size.
            const uint32_t size = a->right->type != nullptr ? typeSize(a->right->type) : 0;
            const uint8_t arith = a->right->type != nullptr ? typeArith(a->right->type) : uint8_t{AC_NONE};
            const bool number = arith == AC_SIGNED || arith == AC_UNSIGNED || arith == AC_FLOAT;
            if (a->op != OP_ASSIGN && number && size >= 1 && size <= 4) {
                constexpr size_t kInPlaceKeys = size_t{2} << 20;
                a->right = hoistForStatement(h, a->right, kInPlaceKeys + (size_t{size} << 16) + h->inPlace[size]++);
            } else {
                a->right = hoistValue(h, a->right);
            }
        }
        // Every argument that does not travel in a register is already in
        // the callee's parameter area (the first one may be named directly).
        if (a->left->op != OP_REG && intoArea) stored = true;
    };
    for (unsigned i = 0; i < vec_size(args); ++i) {
        earlier.clear();
        auto *a = static_cast<ExprNode *>(vec_get(args, i));
        // A call kept only for its effects ahead of an argument's store (a
        // value whose operator a fold dropped: f(g() & 0, x) passes "g(), 0")
        // would run after the arguments already in the area: it goes ahead
        // of the statement.
        const ExprNode *effect = a != nullptr && a->op == OP_SEQ ? a->left : nullptr;
        while (effect != nullptr && effect->op == OP_CONV) effect = effect->left;
        if (stored && effect != nullptr && isCall(const_cast<ExprNode *>(effect), nullptr) &&
            !readsTempStoredElsewhere(h->stmt, a->left)) {
            ExprNode *ahead = a->left;
            ahead->srcLine = h->stmt != nullptr ? h->stmt->srcLine : ahead->srcLine;
            ahead->srcFile = h->stmt != nullptr ? h->stmt->srcFile : ahead->srcFile;
            ahead->comment = h->stmt != nullptr ? h->stmt->comment : nullptr;
            h->pending.push_back(ahead);
            ExprNode *rest = a->right;
            a->left = a->right = nullptr;
            freeNode(a);
            a = rest;
            vec_set(args, a, i);
        }
        store(a, false);
    }
    return node;
}

void hoistStatements(Symbol *f, FuncInfo *fi) {
    std::vector<ExprNode *> out;
    HoistCtx h{f, {}, nullptr};
    for (ExprNode *s : allStatements(fi)) {
        h.pending.clear();
        h.stmt = s;
        h.wide = 0;
        std::fill(std::begin(h.inPlace), std::end(h.inPlace), size_t{0});
        s = walkTree(kWalkPostRightFirst, &h, s, hoistNestedCalls, false, false, false);
        out.insert(out.end(), h.pending.begin(), h.pending.end());
        out.push_back(s);
    }
    setStatements(fi, out);
}

}  // namespace

ExprNode *markWrites(void *ctx, ExprNode *node, bool conditional, bool second, bool valueUsed) {
    MarkCtx m{static_cast<Symbol *>(ctx), second};
    return markWalk(&m, node, conditional, second, valueUsed);
}

namespace {

constexpr uint32_t kMaxLevels = 16;

bool singleBit(uint32_t mask) { return mask != 0 && (mask & (mask - 1)) == 0; }

const char *levelName(unsigned level, const char *name) { return sc_printf("i%u%s", level, name ? name : ""); }

// A parameter or auto of a function, copied for the function's copy at
// another interrupt level: its own symbol, with none of the uses or
// pointer records that the original gathered.
Symbol *copyLocal(Symbol *orig, Symbol *copy, unsigned level, bool autoVar) {
    Symbol *n = symNew(levelName(level, orig->name));
    const uint32_t serial = n->serial;
    const char *name = n->name;
    *n = *orig;
    n->serial = serial;
    n->name = name;
    n->asmName = n->labelName = levelName(level, orig->asmName ? orig->asmName : orig->name);
    n->debugName = orig->debugName;
    n->owner = copy;
    n->levelMask = copy->levelMask;
    n->srcFile = copy->srcFile;
    n->srcLine = copy->srcLine;
    n->chain = nullptr;
    n->ptrInfo = n->addrInfo = nullptr;
    n->valueCompanion = nullptr;
    n->memberGroups.clear();
    n->users.clear();
    n->dependents.clear();
    n->useCount = n->savedUseCount = 0;
    n->firstUse = n->lastUse = 0;
    n->useWeight = 0;
    if (autoVar) {
        n->locFlags &= ~0x3u;
        // Without a memory map (the function-list run) there is nothing
        // to place it in.
        n->region = orig->region ? findRegion(n) : nullptr;
    }
    return n;
}

// A function's copy for interrupt level `level`: its own symbol, frame,
// parameters, autos and call-graph node; its statements are built from
// the same node sequences as the function's.
Symbol *makeLevelCopy(Symbol *f, unsigned level) {
    Symbol *c = symNew(levelName(level, f->name));
    c->levelMask = static_cast<uint16_t>(1u << level);
    c->rootLevel = c->levelMask;
    c->type = typeCopy(f->type);
    c->kind = f->kind;
    c->storage = f->storage;
    c->blockLevel = f->blockLevel;
    c->asmName = c->labelName = c->name;
    c->debugName = c->name;
    c->srcFile = f->srcFile;
    c->srcLine = f->srcLine;
    c->endLine = f->endLine;
    c->paramCount = f->paramCount;
    c->funcDefined = f->funcDefined;
    c->libraryDecl = f->libraryDecl;
    c->flags = f->flags & SF_MADE;
    c->locFlags = f->locFlags & (LF_REENTRANT | LF_NO_CODE);
    c->argSize = f->argSize;
    c->autoSize = f->autoSize;
    c->copyOf = f;
    c->region = f->region ? findRegion(c) : nullptr;
    for (Symbol *p : f->params) c->params.push_back(copyLocal(p, c, level, false));
    for (Symbol *a : f->autos) {
        if (std::find(f->hoistTemps.begin(), f->hoistTemps.end(), a) != f->hoistTemps.end()) continue;
        c->autos.push_back(copyLocal(a, c, level, true));
    }
    c->localStatics = f->localStatics;

    FuncInfo *info = newFuncInfo(c);
    FuncInfo *from = f->funcInfo;
    info->levelMask = c->levelMask;
    info->declLevelMask = from->declLevelMask;
    info->pragmaLevelMask = from->pragmaLevelMask;
    info->statements = vec_new();
    info->nodeSeqs = from->nodeSeqs;
    c->funcInfo = info;
    callGraphNode(c);
    funcFrameSyms(c);
    return c;
}

// The symbols of a level copy's own parameters and autos in place of the
// function's in a tree built from the function's node sequences.
struct LocalMap {
    std::map<Symbol *, Symbol *> to;
};

ExprNode *mapLocals(void *ctx, ExprNode *node, bool, bool, bool) {
    auto *m = static_cast<LocalMap *>(ctx);
    if (node->op == OP_ID && node->sym) {
        auto it = m->to.find(node->sym);
        if (it != m->to.end()) node->sym = it->second;
    }
    return node;
}

ExprNode *copyLocalsInto(Symbol *copy, ExprNode *tree) {
    Symbol *f = copy->copyOf;
    LocalMap m;
    for (size_t i = 0; i < f->params.size() && i < copy->params.size(); ++i) m.to[f->params[i]] = copy->params[i];
    size_t k = 0;
    for (Symbol *a : f->autos) {
        if (std::find(f->hoistTemps.begin(), f->hoistTemps.end(), a) != f->hoistTemps.end()) continue;
        if (k < copy->autos.size()) m.to[a] = copy->autos[k++];
    }
    if (f->paramArea && copy->paramArea) m.to[f->paramArea] = copy->paramArea;
    if (f->autoArea && copy->autoArea) m.to[f->autoArea] = copy->autoArea;
    return walkTree(kWalkNodeLeftRight, &m, tree, mapLocals, false, false, false);
}

}  // namespace

bool makeLevelCopies(std::vector<Symbol *> &funcs) {
    walkCallGraph(clearLevelMask, 12, CG_CALL);
    walkCallGraph(setLevelMask, 12, CG_CALL);
    for (CallGraphNode *n : callGraphNodes())
        if (n->symbol != nullptr && (n->flags & CGN_FUNCTION)) externalAtLevels(n->symbol);
    bool made = false;
    const bool allList = &funcs == &wpp().allFuncs;
    for (size_t n = 0; n < funcs.size(); ++n) {
        Symbol *f = funcs[n];
        FuncInfo *fi = f->funcInfo;
        if (!fi || (f->flags & SF_ABSOLUTE) || (f->locFlags & LF_NO_CODE) || f->copyOf) continue;
        const uint32_t mask = f->levelMask;
        // Copies made before the pointers' targets were known leave each
        // function of the set at one level: the calls through pointers are
        // checked against the levels of the whole set.
        uint32_t setMask = 0;
        for (Symbol *c : f->levelCopies)
            if (c != nullptr) setMask |= c->levelMask;
        if (setMask != 0 && !singleBit(setMask)) calledThroughPointerAtLevels(f, setMask);
        if (mask == 0 || singleBit(mask)) continue;
        // No copy of it serves a call through a pointer.
        if (calledThroughPointerAtLevels(f, mask)) continue;
        if (!f->levelCopies.empty() && std::find(f->levelCopies.begin(), f->levelCopies.end(), f) == f->levelCopies.end())
            continue;
        if (f->levelCopies.size() < kMaxLevels) f->levelCopies.resize(kMaxLevels, nullptr);
        std::vector<Symbol *> &slots = f->levelCopies;
        const uint32_t declMask = fi->declLevelMask;
        bool first = true;
        for (unsigned i = 0; i < kMaxLevels; ++i) {
            if (!(mask & (1u << i))) continue;
            if (first) {
                first = false;
                f->levelMask = fi->levelMask = static_cast<uint16_t>(1u << i);
                f->rootLevel = static_cast<uint16_t>(1u << i);
                slots[i] = f;
                continue;
            }
            if (!singleBit(declMask) && (declMask & (1u << i))) continue;
            if (slots[i]) continue;
            Symbol *c = makeLevelCopy(f, i);
            slots[i] = c;
            funcs.push_back(c);
            if (!allList) wpp().allFuncs.push_back(c);
            made = true;
        }
        // Every function of the set shares the one list of slots.
        for (Symbol *c : slots)
            if (c && c != f) c->levelCopies = slots;
        if (std::count_if(slots.begin(), slots.end(), [](Symbol *c) { return c != nullptr; }) <= 1) slots.clear();
    }
    return made;
}

void noteFrameUses(std::vector<Symbol *> &funcs) {
    for (Symbol *f : funcs) {
        for (auto *list : {&f->params, &f->autos}) {
            for (Symbol *s : *list) {
                s->savedUseCount = s->useCount;
                if (s->useCount) s->locFlags |= LF_IN_USE;
                wpp().frameUseTotal += s->useCount;
            }
        }
    }
}

void prepareFunctions(std::vector<Symbol *> &funcs, bool early) {
    makeLevelCopies(funcs);
    for (Symbol *f : funcs) {
        f->retExtra = 0;
        uint32_t size = layoutParams(f);
        f->argSize = std::max(size, f->callArgBytes);
        uint32_t result = resultSize(f);
        if ((f->flags & SF_RESULT_USED) && resultInMemory(f, result)) {
            if ((f->locFlags & LF_REENTRANT) && size < result) {
                f->retExtra = result - size;
                layoutParams(f);
            }
            f->argSize = std::max(f->argSize, result);
        }
    }
    buildCallGraph();
    uint32_t savedMask = gen.curLevelMask;
    for (Symbol *f : funcs) {
        FuncInfo *fi = f->funcInfo;
        if (!fi) continue;
        if (f->levelMask) gen.curLevelMask = f->levelMask;
        for (Symbol *t : f->hoistTemps) {
            auto it = std::find(f->autos.begin(), f->autos.end(), t);
            if (it != f->autos.end()) f->autos.erase(it);
        }
        f->hoistTemps.clear();
        Symbol *savedFunc = gen.curFunc;
        gen.curFunc = f;
        PointerTargetsSteady steady;
        restartExpandTemps(f);
        rebuildStatements(f, fi);
        rewriteReturns(f, fi, early);
        expandStatements(f, fi);
        gen.curFunc = savedFunc;
    }
    buildCallGraph();
    for (Symbol *f : funcs) {
        if (f->funcInfo) hoistStatements(f, f->funcInfo);
    }
    if (!early) {
        for (Symbol *f : funcs) {
            FuncInfo *fi = f->funcInfo;
            if (!fi) continue;
            std::vector<ExprNode *> walked;
            for (ExprNode *s : allStatements(fi)) walked.push_back(walkTree(kWalkNodeRightLeft, f, s, markWrites, false, false, false));
            setStatements(fi, walked);
        }
    }
    gen.curLevelMask = savedMask;
    // Calls lowered in this round may pass more than the named parameters.
    // The return index of a function entered by a jump: the byte after its
    // arguments and its result.
    for (Symbol *f : funcs) {
        f->argSize = std::max(f->argSize, f->callArgBytes);
        if (f->locFlags & LF_ARG_IN_W) f->wArgOffset = static_cast<int32_t>(f->argSize++);
    }
    // The functions one pointer call reaches share their parameter area, and
    // the caller stores the return index once for all of them: they keep it
    // at the same offset, after the largest member's arguments and result.
    for (Symbol *f : funcs) {
        if ((f->locFlags & (LF_ARG_IN_W | LF_ADDRESS_TAKEN)) != (LF_ARG_IN_W | LF_ADDRESS_TAKEN)) continue;
        int32_t offset = f->wArgOffset;
        for (Symbol *m : f->paramGroup)
            if (m->locFlags & LF_ARG_IN_W) offset = std::max(offset, m->wArgOffset);
        for (Symbol *m : f->paramGroup) {
            if (!(m->locFlags & LF_ARG_IN_W) && m != f) continue;
            m->wArgOffset = offset;
            m->argSize = std::max(m->argSize, static_cast<uint32_t>(offset) + 1);
        }
        f->wArgOffset = offset;
        f->argSize = std::max(f->argSize, static_cast<uint32_t>(offset) + 1);
    }
    noteFrameUses(funcs);
    for (const auto &[name, ref] : gen.objRefTable) {
        if (Symbol *s = symFind(name.c_str())) s->useCount += ref.count;
    }
}

bool scanMainStart(Symbol *func) {
    FuncInfo *fi = func ? func->funcInfo : nullptr;
    if (!fi) return false;
    for (ExprNode *s : allStatements(fi)) {
        if (s->op == OP_JUMP || s->op == OP_JUMP_IF || s->op == OP_JUMP_END || s->op == OP_SWITCH) return false;
        ExprNode *call = findNode(s, nullptr, [](ExprNode *n, void *) { return n->op == OP_CALL || n->op == OP_CALLZAP; });
        if (call) {
            if (!call->left || call->left->op != OP_ID || !call->left->sym) return false;
            Symbol *callee = call->left->sym;
            if (callee->locFlags & LF_NO_CODE) return false;
            if (callee != func && callee->funcInfo && !scanMainStart(callee)) return false;
        }
    }
    return true;
}

bool dropUnusedObjects(std::vector<Symbol *> &list, bool remove) {
    bool marked = false;
    std::vector<Symbol *> kept;
    for (Symbol *s : list) {
        bool keep = s->useCount != 0 || (s->locFlags & (LF_INT_ACCESS | LF_MULTI_TARGET)) || (s->flags & SF_KEEP) ||
                    (typeQualBits(s->type) & 0x2) || (s->locFlags & 0x10) || (s->asmName && gen.objRefTable.count(s->asmName)) ||
                    (s->flags & SF_ABSOLUTE) || (gen.libraryModule && s->storage == 4);
        if (keep) {
            kept.push_back(s);
            continue;
        }
        marked = true;
        s->locFlags |= LF_UNREACHED;
        TypeNode *t = typeUnqual(s->type);
        bool function = t && t->kind == TK_FUNCTION;
        // A variable that is never read: the statements rebuilt from now on
        // leave out the stores into it (operator-node construction), so
        // no code refers to the object that is no longer defined.
        if (!function) s->locFlags |= LF_NEVER_READ;
        bool quietParam = (s->flags & SF_PARAM) && gen.warnLevel >= -1;
        if (!function && !quietParam) {
            useSymbolPosition(s);
            bool library = s->libraryDecl || (s->owner && s->owner->libraryDecl);
            if (!library && !(s->flags & SF_MADE)) alert_report(kMsgUnused, s->debugName ? s->debugName : s->name);
        }
        if (!remove) kept.push_back(s);
    }
    if (marked) list = std::move(kept);
    return marked;
}

void prepare_reset() { hoistCache().clear(); }
