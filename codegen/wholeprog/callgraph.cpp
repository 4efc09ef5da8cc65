// Function records' call graph: nodes, edges, interrupt levels, the
// rebuild from the statement trees, and the standard walks over it.
#include "callgraph.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "alert.h"
#include "exprnode.h"
#include "funcsyms.h"
#include "genmar.h"
#include "icode.h"
#include "pointers.h"
#include "stringcache.h"
#include "symtypes.h"
#include "treewalk.h"
#include "wpp.h"

bool cgFirstNode = false;

namespace {

struct CallGraphState {
    std::vector<std::unique_ptr<CallGraphNode>> store;
    std::vector<CallGraphNode *> nodes;
    std::set<std::pair<Symbol *, Symbol *>> argPairs;
    // (callee in another module, function of this program passed to it)
    std::set<std::pair<Symbol *, Symbol *>> passedTo;
    // (function that may be called through a pointer, its caller)
    std::set<std::pair<const Symbol *, Symbol *>> pointerCalls;
    // The functions given message 692 (once each, over every build).
    std::set<const Symbol *> pointerLevelReported;
    std::pair<Symbol *, Symbol *> relatedPair{nullptr, nullptr};
    uint16_t walkDeclMask = 1;
    Symbol *curCaller = nullptr;
};
CallGraphState &cgs() {
    static CallGraphState s;
    return s;
}

bool isFunctionType(TypeNode *t) { return t != nullptr && typeUnqual(t)->kind == TK_FUNCTION; }

const char *asmNameOf(const Symbol *s) {
    if (s->asmName != nullptr) {
        return s->asmName;
    }
    return s->name != nullptr ? s->name : "";
}

bool hasBody(const Symbol *s) { return s != nullptr && s->funcInfo != nullptr; }

}  // namespace

void callgraph_reset() { cgs() = CallGraphState(); }

const std::vector<CallGraphNode *> &callGraphNodes() { return cgs().nodes; }

int cmpSymbols(const void *a, const void *b) {
    auto *sa = reinterpret_cast<const Symbol *>(*static_cast<const uintptr_t *>(a));
    auto *sb = reinterpret_cast<const Symbol *>(*static_cast<const uintptr_t *>(b));
    if (sa == sb) {
        return 0;
    }
    if (sa == nullptr) {
        return 1;
    }
    if (sb == nullptr) {
        return -1;
    }
    return sa->serial < sb->serial ? -1 : (sa->serial > sb->serial ? 1 : (sa < sb ? -1 : 1));
}

bool callGraphHasEdges(const Symbol *func) { return func != nullptr && func->cgNode != nullptr && !func->cgNode->out.empty(); }

CallGraphNode *callGraphNode(Symbol *sym) {
    if (sym == nullptr) {
        return nullptr;
    }
    if (sym->cgNode != nullptr) {
        return sym->cgNode;
    }
    auto node = std::make_unique<CallGraphNode>();
    node->symbol = sym;
    node->id = static_cast<uint32_t>(cgs().nodes.size() + 1);
    node->flags = isFunctionType(sym->type) ? CGN_FUNCTION : CGN_POINTER;
    node->reachSet = set_new(cmpSymbols);
    node->argSet = set_new(cmpSymbols);
    sym->cgNode = node.get();
    cgs().nodes.push_back(node.get());
    cgs().store.push_back(std::move(node));
    return sym->cgNode;
}

bool cgAddEdge(CallGraphNode *from, CallGraphNode *to, uint8_t label) {
    for (const CallEdge &e : from->out) {
        if (e.to == to && e.label == label) {
            return false;
        }
    }
    from->out.push_back(CallEdge{to, label});
    return true;
}

Symbol *intLevelAdd(Symbol *func) {
    uint32_t mask = gen.curLevelMask;
    if (mask == 1) {
        mask = 2;
        gen.curLevelMask = 2;
    }
    if (typeQualBits(func->type) & 0x10) {
        mask &= ~1u;
        gen.curLevelMask = mask;
    }
    if ((mask & (mask - 1)) != 0) {
        alert_report(692, asmNameOf(func));
    }
    uint32_t level = 0;
    while (level < 31 && (mask & (1u << level)) == 0) {
        ++level;
    }
    if (level > 2) {
        alert_report(1179, asmNameOf(func), 2);
    }
    IntLevel *found = nullptr;
    for (IntLevel *l : wpp().intLevels) {
        if (l->level == level) {
            found = l;
        }
    }
    if (found == nullptr) {
        auto l = std::make_unique<IntLevel>();
        l->level = level;
        l->name = sc_printf("i%u", level);
        found = l.get();
        wpp().intLevels.push_back(found);
        wpp().levelStore.push_back(std::move(l));
    }
    found->functions.push_back(func);
    ++func->useCount;
    return func;
}

bool addCallEdge(Symbol *caller, Symbol *callee, bool nested) {
    if (callee == nullptr || callee->cgNode == nullptr) {
        return true;
    }
    CallGraphNode *from = callGraphNode(caller);
    if (nested) {
        callee->flags |= SF_RESULT_USED;
        callee->cgNode->flags |= CGN_RESULT_USED;
    }
    if (isFunctionType(callee->type) && !hasBody(callee) && callee->externIndex == 0) {
        wpp().externals.push_back(callee);
        callee->externIndex = static_cast<uint32_t>(wpp().externals.size());
    }
    ++callee->useCount;
    bool added = cgAddEdge(from, callee->cgNode, CG_CALL);
    if (added && (from->flags & CGN_POINTER) && caller->params.size() == callee->params.size()) {
        for (size_t i = 0; i < caller->params.size(); ++i) {
            if (typeIsPointer(caller->params[i]->type)) {
                addPointerFlow(symPointerInfo(caller->params[i]), symPointerInfo(callee->params[i]));
            }
        }
    }
    return added;
}

// ---- sorting ----

std::vector<CallGraphNode *> cgSort(CallGraphNode *from, unsigned mask, bool deepestFirst) {
    std::vector<CallGraphNode *> order;
    if (from == nullptr) {
        return order;
    }
    // Depth-first: colour 1 on the path, 2 finished; depth = longest path below.
    std::map<CallGraphNode *, int> colour;
    std::function<void(CallGraphNode *)> visit = [&](CallGraphNode *n) {
        colour[n] = 1;
        n->flags &= static_cast<uint16_t>(~CGN_ON_CYCLE);
        uint32_t depth = 0;
        for (const CallEdge &e : n->out) {
            if (mask != 0 && (e.label & mask) == 0) {
                continue;
            }
            int c = colour[e.to];
            if (c == 0) {
                visit(e.to);
            } else if (c == 1) {
                e.to->flags |= CGN_ON_CYCLE;
                n->flags |= CGN_ON_CYCLE;
                continue;
            }
            depth = std::max(depth, e.to->depth + 1);
        }
        n->depth = depth;
        colour[n] = 2;
        order.push_back(n);
    };
    visit(from);
    std::stable_sort(order.begin(), order.end(), [&](CallGraphNode *a, CallGraphNode *b) {
        if (a->depth != b->depth) {
            return deepestFirst ? a->depth > b->depth : a->depth < b->depth;
        }
        return a->id < b->id;
    });
    return order;
}

int cmpDepthOrder(const CallGraphNode *a, const CallGraphNode *b) {
    if (a->depth != b->depth) {
        return a->depth < b->depth ? -1 : 1;
    }
    return a->id < b->id ? -1 : (a->id > b->id ? 1 : 0);
}

int cmpFuncDepth(Symbol *a, Symbol *b) {
    CallGraphNode *na = a->cgNode;
    CallGraphNode *nb = b->cgNode;
    if (na == nullptr || nb == nullptr) {
        return na == nb ? 0 : (na == nullptr ? 1 : -1);
    }
    return cmpDepthOrder(na, nb);
}

// ---- walks ----

void walkFromRoot(Symbol *root, CgWalkFn fn, int base, unsigned flags, unsigned mask) {
    if (root == nullptr || (root->flags & SF_KEEP)) {
        return;
    }
    CallGraphNode *start = callGraphNode(root);
    std::vector<CallGraphNode *> order = cgSort(start, mask, (flags & WALK_LEAVES_FIRST) == 0);
    if (mask == 0) {
        // Members of a parameter-sharing group share their depth.
        for (CallGraphNode *n : order) {
            for (Symbol *m : n->symbol->paramGroup) {
                if (m->cgNode != nullptr) {
                    uint32_t d = std::max(n->depth, m->cgNode->depth);
                    n->depth = d;
                    m->cgNode->depth = d;
                }
            }
        }
        std::stable_sort(order.begin(), order.end(), [](CallGraphNode *a, CallGraphNode *b) {
            return cmpDepthOrder(a, b) < 0;
        });
        if ((flags & WALK_LEAVES_FIRST) == 0) {
            std::reverse(order.begin(), order.end());
        }
    }
    // The declared levels each node carries down from the pragma: its own,
    // else those that every caller on this walk carries (none, 1, as soon
    // as one caller carries none). A function after a declared one in the
    // order but not below it keeps none, and is copied for each level.
    std::map<const CallGraphNode *, uint16_t> declared, fromCallers;
    {
        std::vector<CallGraphNode *> callersFirst = order;
        if (flags & WALK_LEAVES_FIRST) std::reverse(callersFirst.begin(), callersFirst.end());
        for (CallGraphNode *n : callersFirst) {
            const FuncInfo *fi = n->symbol->funcInfo;
            uint16_t m = 1;
            if (fi != nullptr && fi->pragmaLevelMask != 1) {
                m = fi->pragmaLevelMask;
            } else if (n != start) {
                auto it = fromCallers.find(n);
                if (it != fromCallers.end()) m = it->second;
            }
            declared[n] = m;
            for (const CallEdge &e : n->out) {
                if (mask != 0 && (e.label & mask) == 0) continue;
                auto [it, added] = fromCallers.emplace(e.to, m);
                if (!added) it->second &= m;
            }
        }
    }
    for (CallGraphNode *n : order) {
        Symbol *s = n->symbol;
        cgs().walkDeclMask = declared[n];
        Symbol *copy = symForLevel(s, root->levelMask != 0 ? root->levelMask : gen.curLevelMask);
        CallGraphNode *cn = copy->cgNode != nullptr ? copy->cgNode : n;
        if (cn->flags & flags & (CGN_FUNCTION | CGN_POINTER)) {
            fn(copy, base + static_cast<int>(n->depth) - 1);
        }
        cgFirstNode = false;
    }
}

void walkCallGraph(CgWalkFn fn, unsigned flags, unsigned mask) {
    gen.curLevelMask = 1;
    cgs().walkDeclMask = 1;
    cgFirstNode = true;
    for (Symbol *root : mainLineRoots()) {
        walkFromRoot(root, fn, 0, flags, mask);
    }
    cgFirstNode = true;
    for (IntLevel *l : wpp().intLevels) {
        cgs().walkDeclMask = 1;
        gen.curLevelMask = 1u << l->level;
        for (Symbol *f : l->functions) {
            walkFromRoot(f, fn, 0, flags, mask);
        }
    }
    gen.curLevelMask = 1;
}

void clearLevelMask(Symbol *func, int) { func->levelMask = 0; }

void setLevelMask(Symbol *func, int) {
    func->levelMask |= static_cast<uint16_t>(gen.curLevelMask);
    func->rootLevel = static_cast<uint16_t>(gen.curLevelMask);
    if (func->funcInfo != nullptr) {
        func->funcInfo->declLevelMask = cgs().walkDeclMask;
    }
}

bool calledThroughPointerAtLevels(const Symbol *f, uint32_t mask) {
    uint32_t levels = 0;
    const auto &calls = cgs().pointerCalls;
    for (auto it = calls.lower_bound({f, nullptr}); it != calls.end() && it->first == f; ++it)
        levels |= it->second->levelMask;
    // The lowest level keeps the function itself.
    if ((levels & mask & (mask - 1)) == 0) return false;
    if (cgs().pointerLevelReported.insert(f).second) {
        gen.curSrcFile = f->srcFile;
        gen.curSrcLine = f->srcLine;
        alert_report(692, asmNameOf(f));
    }
    return true;
}

bool externalAtLevels(const Symbol *f) {
    if (f->funcInfo != nullptr || (f->locFlags & (LF_REENTRANT | LF_NO_CODE)) || (f->flags & SF_ABSOLUTE) ||
        f->levelMask == 0 || (f->levelMask & (f->levelMask - 1)) == 0)
        return false;
    if (cgs().pointerLevelReported.insert(f).second) {
        // Its code is in a module compiled apart: no position of this build.
        gen.curSrcFile = f->srcFile;
        gen.curSrcLine = f->srcLine;
        alert_report(692, asmNameOf(f));
    }
    return true;
}

// ---- call targets ----

std::vector<Symbol *> callTargets(ExprNode *call) {
    std::vector<Symbol *> out;
    if (call == nullptr) {
        return out;
    }
    ExprNode *fn = call->left;
    bool throughPointer = fn != nullptr && fn->op == OP_DEREF;
    if (call->callee != nullptr && !throughPointer) {
        out.push_back(call->callee);
        return out;
    }
    if (fn != nullptr && fn->op == OP_ID && fn->sym != nullptr && isFunctionType(fn->sym->type)) {
        out.push_back(fn->sym);
        return out;
    }
    // The targets are what the pointer expression under the indirection
    // may point to.
    PointerInfo *info = nullptr;
    if (fn != nullptr && fn->op == OP_DEREF && fn->left != nullptr) {
        info = static_cast<PointerInfo *>(fn->left->targets);
    }
    if (info == nullptr && fn != nullptr && fn->op != OP_DEREF) {
        info = static_cast<PointerInfo *>(fn->targets);
    }
    if (info != nullptr) {
        for (Symbol *t : pointerTargetSyms(info)) {
            if (isFunctionType(t->type)) {
                out.push_back(t);
            }
        }
    }
    if (out.empty() && call->callee != nullptr) {
        out.push_back(call->callee);
    }
    return out;
}

// ---- building the graph ----

namespace {

bool isCallNode(const ExprNode *n) { return n != nullptr && (n->op == OP_CALL || n->op == OP_CALLZAP); }

// The functions an argument may point to.
void passedFunctions(ExprNode *n, Symbol *callee) {
    if (n == nullptr) return;
    TypeNode *t = n->type != nullptr ? typeUnqual(n->type) : nullptr;
    if (t != nullptr && t->kind == TK_POINTER && isFunctionType(t->inner)) {
        std::vector<Symbol *> funcs;
        if (n->op == OP_ADDR && n->left != nullptr && n->left->op == OP_ID && n->left->sym != nullptr)
            funcs.push_back(n->left->sym);
        else if (n->targets != nullptr)
            funcs = pointerTargetSyms(static_cast<PointerInfo *>(n->targets));
        for (Symbol *f : funcs)
            if (isFunctionType(f->type) && hasBody(f)) cgs().passedTo.insert({callee, f});
        return;
    }
    passedFunctions(n->left, callee);
    if (n->op != OP_ADDR) passedFunctions(n->right, callee);
    for (unsigned i = 0; i < vec_size(n->children); ++i)
        passedFunctions(static_cast<ExprNode *>(vec_get(n->children, i)), callee);
}

ExprNode *callEdgeCallback(void *, ExprNode *node, bool, bool, bool valueUsed) {
    if (isCallNode(node)) {
        Symbol *cur = cgs().curCaller;
        const ExprNode *fn = node->left;
        const bool named = fn != nullptr && fn->op != OP_DEREF &&
                           (node->callee != nullptr ||
                            (fn->op == OP_ID && fn->sym != nullptr && isFunctionType(fn->sym->type)));
        for (Symbol *t : callTargets(node)) {
            // A built-in written in place of its call is no call.
            if (t->locFlags & 0x800) continue;
            if (!named) cgs().pointerCalls.insert({t, cur});
            callGraphNode(t);
            addCallEdge(cur, symForLevel(t, cur->levelMask), valueUsed);
            if (!hasBody(t) && !gen.libraryModule) passedFunctions(node->right, t);
        }
    }
    return node;
}

void forEachStatement(Symbol *f, const std::function<void(ExprNode *&)> &fn) {
    FuncInfo *info = f->funcInfo;
    if (info == nullptr) {
        return;
    }
    if (info->headStatement != nullptr) {
        fn(info->headStatement);
    }
    for (unsigned i = 0; i < vec_size(info->statements); ++i) {
        auto *t = static_cast<ExprNode *>(vec_get(info->statements, i));
        fn(t);
        vec_set(info->statements, t, i);
    }
}

void queueReached(Symbol *f, int) {
    if (f->locFlags & LF_UNREACHED) {
        f->locFlags &= ~LF_UNREACHED;
        if (wpp().haveAllocQueue) {
            queueForAlloc(f);
        }
    }
}

bool reachHolds(Symbol *a, Symbol *b) {
    return a->cgNode != nullptr && set_member(a->cgNode->reachSet, reinterpret_cast<uintptr_t>(b));
}

void addArgEdge(Symbol *f, Symbol *g) {
    if (f == g || ((f->flags & 0x80) && f->address == 0 && (f->flags & 0x100000) == 0)) {
        return;
    }
    if (hasBody(f) && hasBody(g) && (reachHolds(f, g) || reachHolds(g, f))) {
        cgs().relatedPair = {g, f};
        return;
    }
    auto &pairs = cgs().argPairs;
    if (pairs.count({f, g}) || pairs.count({g, f})) {
        return;
    }
    // The pair is recorded before the callees are visited: when G calls F
    // (before the reach sets exist, or through recursion) the walk below
    // comes back to this same pair and must stop there.
    pairs.insert({f, g});
    CallGraphNode *nf = callGraphNode(f);
    CallGraphNode *ng = callGraphNode(g);
    cgSort(nf, CG_CALL, true);
    cgSort(ng, CG_CALL, true);
    if (nf->depth >= ng->depth) {
        cgAddEdge(nf, ng, CG_ARG);
    } else {
        // G's frame goes above F's; what G calls must stay clear of F's
        // parameters too (they are stored before G runs), so each callee
        // of G is paired with F in turn.
        cgAddEdge(ng, nf, CG_ARG);
        std::vector<CallEdge> edges = ng->out;
        for (const CallEdge &e : edges) {
            if (e.label == CG_CALL && e.to != ng) {
                addArgEdge(f, e.to->symbol);
            }
        }
    }
}

struct ArgCtx {
    Symbol *f;
};

ExprNode *argInnerCallback(void *ctx, ExprNode *node, bool, bool, bool) {
    if (isCallNode(node)) {
        auto *c = static_cast<ArgCtx *>(ctx);
        for (Symbol *g : callTargets(node)) {
            addArgEdge(c->f, symForLevel(g, cgs().curCaller->levelMask));
        }
    }
    return node;
}

// A stored parameter: an assignment whose destination is not a register.
bool storesParam(ExprNode *args) {
    if (args == nullptr) {
        return false;
    }
    if (args->op == OP_ASSIGN && (args->left == nullptr || args->left->op != OP_REG)) {
        return true;
    }
    for (unsigned i = 0; i < vec_size(args->children); ++i) {
        if (storesParam(static_cast<ExprNode *>(vec_get(args->children, i)))) {
            return true;
        }
    }
    return storesParam(args->left) || storesParam(args->right);
}

void walkArgValues(ExprNode *n, ArgCtx &ctx) {
    if (n == nullptr) {
        return;
    }
    if (n->op == OP_ASSIGN) {
        walkTree(WALK_NODE_LEFT_RIGHT, &ctx, n->right, argInnerCallback, false, false, true);
        return;
    }
    for (unsigned i = 0; i < vec_size(n->children); ++i) {
        walkArgValues(static_cast<ExprNode *>(vec_get(n->children, i)), ctx);
    }
    if (n->op == OP_COMMA || n->op == OP_SEQ || n->op == OP_CALLSEQ || n->op == OP_ARGS) {
        walkArgValues(n->left, ctx);
        walkArgValues(n->right, ctx);
    } else {
        walkTree(WALK_NODE_LEFT_RIGHT, &ctx, n, argInnerCallback, false, false, true);
    }
}

ExprNode *argEdgeCallback(void *, ExprNode *node, bool, bool, bool) {
    if (!isCallNode(node) || node->right == nullptr) {
        return node;
    }
    for (Symbol *f : callTargets(node)) {
        if (!hasBody(f) || !storesParam(node->right)) {
            continue;
        }
        ArgCtx ctx{symForLevel(f, cgs().curCaller->levelMask)};
        bool direct = node->left != nullptr && node->left->op == OP_ID;
        if (!direct) {
            walkTree(WALK_NODE_LEFT_RIGHT, &ctx, node->left, argInnerCallback, false, false, true);
        }
        walkArgValues(node->right, ctx);
    }
    return node;
}

void buildArgEdges(Symbol *f, int) {
    if (f->cgNode == nullptr || (f->cgNode->flags & CGN_FUNCTION) == 0 || !hasBody(f)) {
        return;
    }
    cgs().curCaller = f;
    forEachStatement(f, [](ExprNode *&t) {
        t = walkTree(WALK_POST_RIGHT_FIRST, nullptr, t, argEdgeCallback, false, false, false);
    });
}

bool switchReentrant(Symbol *s) {
    if (s->locFlags & LF_REENTRANT) {
        return false;
    }
    makeReentrant(s);
    return true;
}

}  // namespace

bool callGraphReaches(Symbol *a, Symbol *b) { return reachHolds(a, b); }

std::pair<Symbol *, Symbol *> relatedCallPair() { return cgs().relatedPair; }

bool buildCallGraph() {
    bool changed = false;
    // Pointers with several targets: reentrant and non-reentrant functions
    // cannot share one call through a pointer.
    for (PointerInfo *info : allPointerInfos()) {
        std::vector<Symbol *> targets = pointerTargetSyms(info);
        if (targets.size() <= 1) {
            continue;
        }
        bool someReentrant = false;
        bool someNot = false;
        for (Symbol *t : targets) {
            t->locFlags |= LF_MULTI_TARGET;
            if (isFunctionType(t->type) && (t->flags & 0x400) == 0) {
                ((t->locFlags & LF_REENTRANT) ? someReentrant : someNot) = true;
            }
        }
        if (someReentrant && someNot) {
            for (Symbol *t : targets) {
                if (isFunctionType(t->type) && (t->flags & 0x400) == 0) {
                    changed |= switchReentrant(t);
                }
            }
        }
    }
    for (CallGraphNode *n : cgs().nodes) {
        n->out.clear();
    }
    cgs().argPairs.clear();
    cgs().pointerCalls.clear();
    for (Symbol *f : wpp().allFuncs) {
        callGraphNode(f);
        if (!hasBody(f)) {
            continue;
        }
        cgs().curCaller = f;
        gen.curFunc = f;
        forEachStatement(f, [](ExprNode *&t) {
            t = walkTree(WALK_POST_RIGHT_FIRST, nullptr, t, callEdgeCallback, false, false, false);
        });
    }
    gen.curFunc = nullptr;
    // A function passed to a function pointer parameter of a function of
    // another module is called from there: it runs below that function, and
    // all such functions share one parameter area, which the other module
    // knows by a fixed name.
    if (!gen.libraryModule) {
        std::vector<Symbol *> &passed = wpp().passedOut;
        for (const auto &[x, t] : cgs().passedTo) {
            callGraphNode(t);
            addCallEdge(x, t, true);
            if (std::find(passed.begin(), passed.end(), t) == passed.end()) passed.push_back(t);
        }
        for (Symbol *f : passed)
            for (Symbol *o : passed)
                if (o != f && std::find(f->paramGroup.begin(), f->paramGroup.end(), o) == f->paramGroup.end())
                    f->paramGroup.push_back(o);
    }
    walkCallGraph(queueReached, 14, CG_CALL);
    walkCallGraph(buildArgEdges, 14, CG_CALL);
    for (Symbol *f : wpp().allFuncs) {
        if (!hasBody(f)) {
            continue;
        }
        CallGraphNode *n = callGraphNode(f);
        set_clear(n->reachSet);
        for (CallGraphNode *r : cgSort(n, CG_CALL, true)) {
            set_add(n->reachSet, reinterpret_cast<uintptr_t>(symForLevel(r->symbol, f->levelMask)));
        }
        set_clear(n->argSet);
        for (const CallEdge &e : n->out) {
            if (e.label != CG_ARG) {
                continue;
            }
            for (CallGraphNode *r : cgSort(e.to, CG_CALL, true)) {
                set_add(n->argSet, reinterpret_cast<uintptr_t>(r->symbol));
            }
        }
    }
    if (Symbol *mainSym = symFind("_main"); mainSym != nullptr && mainSym->cgNode != nullptr) {
        static std::set<std::pair<Symbol *, uint32_t>> reported;
        for (CallGraphNode *n : cgSort(mainSym->cgNode, CG_CALL, true)) {
            if ((n->flags & CGN_ON_CYCLE) && (n->flags & CGN_POINTER) == 0 &&
                reported.insert({n->symbol, n->symbol->srcLine}).second) {
                gen.curSrcFile = n->symbol->srcFile;
                gen.curSrcLine = n->symbol->srcLine;
                alert_report(1089, asmNameOf(n->symbol));
            }
        }
    }
    // Pointers to functions and their targets agree on the model.
    for (PointerInfo *info : allPointerInfos()) {
        Symbol *p = pointerInfoSym(info);
        if (p == nullptr || !typeIsPointer(p->type) || !isFunctionType(typeInner(typeUnqual(p->type)))) {
            continue;
        }
        for (Symbol *t : pointerTargetSyms(info)) {
            bool pr = (p->locFlags & LF_REENTRANT) != 0;
            bool tr = (t->locFlags & LF_REENTRANT) != 0;
            if (tr && !pr) {
                changed |= switchReentrant(p);
            } else if (!tr && pr) {
                changed |= switchReentrant(t);
            }
            if (!p->params.empty() && p->params.size() == t->params.size()) {
                for (size_t i = 0; i < p->params.size(); ++i) {
                    addPointerFlow(symPointerInfo(p->params[i]), symPointerInfo(t->params[i]));
                }
            }
        }
    }
    return changed;
}
