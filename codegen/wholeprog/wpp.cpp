// Function records and the run state of the whole-program phase.
#include "wpp.h"

#include <algorithm>
#include <utility>
#include <unordered_set>
#include <cstring>
#include <strings.h>

#include "alert.h"
#include "asmwriter.h"
#include "check.h"
#include "targetmem.h"
#include "compile.h"
#include "datalayout.h"
#include "funcemit.h"
#include "funcentry.h"
#include "funcsyms.h"
#include "regions.h"
#include "stringcache.h"
#include "treewalk.h"
#include "banktrack.h"
#include "callgraph.h"
#include "exprnode.h"
#include "genmar.h"
#include "pointers.h"
#include "printflist.h"
#include "regmodel.h"
#include "simplify.h"
#include "symtypes.h"

namespace {
WppState g_wpp;
// The allocation loop gives up after this many rounds that still moved an
// object (message 3508).
constexpr int kAllocRounds = 10;
constexpr unsigned kMsgAllocUnsettled = 3508;
constexpr unsigned kMsgLateFunction = 3509;
constexpr unsigned kMsgSeveralLevels = 1392;
}  // namespace

WppState &wpp() { return g_wpp; }

void wpp_reset() {
    g_wpp.~WppState();
    new (&g_wpp) WppState();
    callgraph_reset();
    banktracker_reset();
}

void installWholeProgramPhase() {
    gen.phases.genProgram = genProgram;
    gen.phases.newFunc = new_func;
    gen.phases.addStatement = addStatement;
    installPhaseHooks();
}

FuncInfo *newFuncInfo(Symbol *func) {
    auto owned = std::make_unique<FuncInfo>();
    FuncInfo *info = owned.get();
    g_wpp.infoStore.push_back(std::move(owned));
    info->webs = vec_new();
    info->finishedWebs = vec_new();
    info->trackedVars = vec_new();
    info->usedRegs = set_new(set_member_cmp);
    info->clobberedRegs = set_new(set_member_cmp);
    info->func = func;
    return info;
}

FuncInfo *new_func(Symbol *func) {
    if (gen.pointGraphCompleted) {
        alert_report(kMsgLateFunction, func->asmName != nullptr ? func->asmName : func->name);
    }
    FuncInfo *info = newFuncInfo(func);
    info->declLevelMask = static_cast<uint16_t>(gen.pendingLevelMask != 0 ? gen.pendingLevelMask : 1);
    info->pragmaLevelMask = info->declLevelMask;
    func->funcInfo = info;
    callGraphNode(func);
    bool interrupt = (typeQualBits(func->type) & 0x10) != 0;
    bool external = func->storage == 4 && func->asmName != nullptr && gen.objRefTable.count(func->asmName) != 0;
    if (interrupt || external) {
        intLevelAdd(func);
    }
    if (external) {
        // Called from an object module (assembly): its result, in W or in
        // its parameter area, may be read there.
        func->flags |= SF_RESULT_USED;
        func->cgNode->flags |= CGN_RESULT_USED;
    }
    func->levelMask |= static_cast<uint16_t>(gen.curLevelMask);
    func->rootLevel = static_cast<uint16_t>(gen.curLevelMask);
    info->levelMask = func->levelMask;
    info->statements = vec_new();
    info->nodeSeqs.clear();
    if (std::find(g_wpp.allFuncs.begin(), g_wpp.allFuncs.end(), func) == g_wpp.allFuncs.end()) {
        g_wpp.allFuncs.push_back(func);
    }
    func->libraryDecl = gen.libraryCode;
    return info;
}

void addStatement(FuncInfo *info, Vector *seq) {
    ExprNode *tree = seqToTree(seq);
    if (tree != nullptr) {
        tree->comment = gen.pendingComment;
    }
    gen.pendingComment = nullptr;
    // The tree is built of copies: the sequence's own nodes go back.
    ExprNode *copy = tree;
    seqFree(seq);
    if (copy == nullptr || info == nullptr) {
        freeTree(copy);
        return;
    }
    // A part without effect may have been dropped (the sum in "x + f();",
    // the "^= 0" of "x = y ^ 0" taken apart into "x = y; x ^= 0"): what
    // stays of the statement is kept all the same.
    Vector *stmts = vec_new();
    expandAssign(copy, stmts);
    for (unsigned i = 0; i < vec_size(stmts); ++i) {
        auto *stmt = static_cast<ExprNode *>(vec_get(stmts, i));
        info->nodeSeqs.push_back(std::make_shared<const NodeSeq>(stmt));
        freeTree(stmt);
    }
    vec_free(stmts);
}

void freeFuncStatements(FuncInfo *fi) {
    if (fi->statementsInBlocks) {
        for (ExprNode *n : fi->blockLinks) freeTree(n);
    } else {
        freeTree(fi->headStatement);
        for (unsigned i = 0; i < vec_size(fi->statements); ++i) freeTree(static_cast<ExprNode *>(vec_get(fi->statements, i)));
    }
    fi->statementsInBlocks = false;
    fi->blockLinks.clear();
    fi->headStatement = nullptr;
    vec_clear(fi->statements);
}

void funcAddExpr(ExprNode *tree) {
    FuncInfo *info = gen.curFunc != nullptr ? gen.curFunc->funcInfo : gen.curFuncInfo;
    if (info == nullptr) {
        freeTree(tree);
        return;
    }
    if (info->headStatement == nullptr) {
        info->headStatement = tree;
    } else {
        vec_push(info->statements, tree);
    }
}

void symNoteUse(Symbol *sym, int n) {
    if (sym == nullptr) {
        return;
    }
    if (sym->firstUse == 0 || sym->firstUse > n) {
        sym->firstUse = n;
    }
    if (sym->lastUse < n) {
        sym->lastUse = n;
    }
}

void targetsNoteUse(PointerInfo *targets, int n) {
    if (!gen.pointGraphCompleted || targets == nullptr) {
        return;
    }
    for (const PointerInfo *t : targets->targets) {
        symNoteUse(t->sym, n);
    }
}

Symbol *symForLevel(Symbol *sym, uint32_t levelMask) {
    if (sym == nullptr) {
        return nullptr;
    }
    // Code that runs at several levels at once (a function the
    // interrupt-level pragma lets main and an interrupt share) reaches one
    // copy only: the highest level's, named at the function's declaration.
    if ((levelMask & (levelMask - 1)) != 0 && !sym->levelCopies.empty()) {
        {
            SourceAtDeclaration at(sym->srcFile, sym->srcLine);
            alert_report_once(kMsgSeveralLevels, sym->asmName != nullptr ? sym->asmName : sym->name);
        }
        for (size_t i = sym->levelCopies.size(); i-- > 0;)
            if (((levelMask >> i) & 1u) != 0 && sym->levelCopies[i] != nullptr) return sym->levelCopies[i];
        return sym;
    }
    // The copies list has one slot per level, shared by the function and
    // its copies; the level of the mask picks its copy.
    for (size_t i = 0; i < sym->levelCopies.size(); ++i) {
        if ((levelMask >> i) & 1u) {
            if (Symbol *c = sym->levelCopies[i]; c != nullptr) {
                return c;
            }
        }
    }
    return sym;
}

void queueForAlloc(Symbol *sym) {
    if (std::find(g_wpp.allocQueue.begin(), g_wpp.allocQueue.end(), sym) == g_wpp.allocQueue.end()) {
        g_wpp.allocQueue.push_back(sym);
    }
}

void addDependents(std::vector<Symbol *> &redo, Symbol *sym) {
    std::unordered_set<Symbol *> inRedo(redo.begin(), redo.end());
    addDependents(redo, inRedo, sym);
}

void addDependents(std::vector<Symbol *> &redo, std::unordered_set<Symbol *> &inRedo, Symbol *sym) {
    // Depth first, with a stack of our own (a chain of callers is as long as
    // the program makes it): a function joins the list before the functions
    // that depend on it, the owner of a local first, then its users and
    // the symbols that depend on it.
    if (sym == nullptr) {
        return;
    }
    struct Frame {
        Symbol *sym;
        int step;     // -1 its owner, 0 its users, 1 the symbols that depend on it
        size_t next;  // next place in that list
    };
    std::vector<Frame> stack;
    auto enter = [&](Symbol *s) {
        if (s->funcInfo != nullptr && inRedo.insert(s).second) {
            redo.push_back(s);
        }
        stack.push_back({s, -1, 0});
    };
    enter(sym);
    while (!stack.empty()) {
        Frame &f = stack.back();
        Symbol *s = f.sym;
        if (f.step < 0) {
            f.step = 0;
            if ((s->storage == 1 || s->storage == 2) && s->owner != nullptr && !inRedo.count(s->owner)) {
                enter(s->owner);
            }
            continue;
        }
        const std::vector<Symbol *> &list = f.step == 0 ? s->users : s->dependents;
        if (f.next >= list.size()) {
            if (f.step == 0) {
                f.step = 1;
                f.next = 0;
            } else {
                stack.pop_back();
            }
            continue;
        }
        Symbol *next = list[f.next++];
        if (!inRedo.count(next)) {
            enter(next);
        }
    }
}

// ---- the driver ----

namespace {

const char *asmNameOf(const Symbol *s) { return s->asmName != nullptr ? s->asmName : (s->name ? s->name : ""); }

bool isFunctionType(TypeNode *t) { return t != nullptr && typeUnqual(t)->kind == TK_FUNCTION; }

void setPosition(const Symbol *s) {
    if (s->srcFile != nullptr) {
        gen.curSrcFile = s->srcFile;
    }
    gen.curSrcLine = s->srcLine;
}

std::vector<Symbol *> g_walkReached;

void noteWalkReached(Symbol *f, int) { g_walkReached.push_back(f); }

// The functions of `all` that the call graph reaches now, and those whose
// address is taken, in the order of `all`.
std::vector<Symbol *> callGraphReachedOrAddressed(const std::vector<Symbol *> &all) {
    g_walkReached.clear();
    walkCallGraph(noteWalkReached, 12, CG_CALL);
    std::unordered_set<Symbol *> reached(g_walkReached.begin(), g_walkReached.end());
    g_walkReached.clear();
    std::vector<Symbol *> out;
    for (Symbol *f : all) {
        if (reached.count(f) != 0 || (f->locFlags & LF_ADDRESS_TAKEN) != 0 || f->copyOf != nullptr ||
            !f->levelCopies.empty()) {
            out.push_back(f);
        }
    }
    return out;
}

void countReached(Symbol *f, int) {
    ++f->useCount;
    f->locFlags &= ~LF_UNREACHED;
}

// Passes the result-used mark of a function pointer to its targets.
void passResultUsed(Symbol *p, int) {
    CallGraphNode *n = p->cgNode;
    if (n == nullptr || (n->flags & CGN_POINTER) == 0 || (n->flags & CGN_RESULT_USED) == 0) {
        return;
    }
    for (Symbol *t : pointerTargetSyms(symPointerInfo(p))) {
        if ((t->flags & (0x400 | SF_KEEP)) == 0) {
            t->flags |= SF_RESULT_USED;
            callGraphNode(t)->flags |= CGN_RESULT_USED;
        }
    }
}

void walkStatements(Symbol *f, unsigned order, WalkFn fn, void *ctx) {
    FuncInfo *info = f->funcInfo;
    if (info == nullptr) {
        return;
    }
    if (info->headStatement != nullptr) {
        info->headStatement = walkTree(order, ctx, info->headStatement, fn, false, false, false);
    }
    for (unsigned i = 0; i < vec_size(info->statements); ++i) {
        auto *t = static_cast<ExprNode *>(vec_get(info->statements, i));
        vec_set(info->statements, walkTree(order, ctx, t, fn, false, false, false), i);
    }
}

void markDataWrites(std::vector<Symbol *> &list) {
    for (Symbol *s : list) {
        s->flags |= SF_WRITTEN;
        for (unsigned i = 0; i < vec_size(s->initList); ++i) {
            auto *seq = static_cast<Vector *>(vec_get(s->initList, i));
            Vector *copy = vec_copy(seq);
            ExprNode *tree = seqToTree(copy);
            vec_free(copy);
            if (tree != nullptr) {
                // The marks go to the symbols: the tree itself goes back.
                walkTree(WALK_POST_RIGHT_FIRST, nullptr, tree, markWrites, false, false, false);
                freeTree(tree);
            }
        }
    }
}

void zeroDataUses() {
    DataLayout &d = datalayout();
    for (auto *list : {&d.idataObjects, &d.constObjects, &d.nvObjects, &d.bssObjects}) {
        for (Symbol *s : *list) {
            s->useCount = 0;
        }
    }
}

bool hasCompiledStackFunc() {
    for (Symbol *f : g_wpp.allFuncs) {
        if ((f->locFlags & LF_REENTRANT) == 0) {
            return true;
        }
    }
    return false;
}

bool g_anyProcessed = false;
// The functions of other modules that the code written here calls.
std::vector<Symbol *> g_calledExternals;

void emitFnCalls(Symbol *f) {
    CallGraphNode *n = f->cgNode;
    if (n == nullptr || (n->flags & CGN_VISITED)) {
        return;
    }
    n->flags |= CGN_VISITED;
    for (const CallEdge &e : n->out) {
        Symbol *c = symForLevel(e.to->symbol, gen.curLevelMask);
        if (e.label != CG_CALL || (e.to->flags & CGN_FUNCTION) == 0 || (c->flags & 0x80) ||
            (c->locFlags & LF_NO_CODE)) {
            continue;
        }
        asmPrintf("\tFNCALL\t%s,%s\n", symLabelOf(f), symLabelOf(c));
        if (f->funcInfo != nullptr && c->funcInfo == nullptr &&
            std::find(g_calledExternals.begin(), g_calledExternals.end(), c) == g_calledExternals.end()) {
            g_calledExternals.push_back(c);
        }
    }
    if (f->locFlags & LF_REENTRANT) {
        return;
    }
    // A function of another module keeps its frame there, unless that module
    // gave only its sizes (-N): then the frame is laid out here.
    if (f->funcInfo == nullptr && (f->asmName == nullptr || gen.funcSizeTable.count(f->asmName) == 0)) {
        return;
    }
    // A library root's parameter area is named even when it is empty: its
    // callers in other modules name it.
    if (isLibraryRoot(f)) {
        Symbol *params = funcParamSym(f), *autos = funcAutoSym(f);
        if (params != nullptr && params->region == nullptr && autos != nullptr && autos->region != nullptr) {
            params->region = autos->region;
            params->address = autos->address;
        }
    }
    auto add = [](Symbol *s) {
        if (s != nullptr && s->region != nullptr &&
            std::find(g_wpp.frameList.begin(), g_wpp.frameList.end(), s) == g_wpp.frameList.end()) {
            g_wpp.frameList.push_back(s);
        }
    };
    for (Symbol *a : f->autos) {
        add(a);
    }
    for (Symbol *p : f->params) {
        add(p);
    }
    add(funcParamSym(f));
    add(funcAutoSym(f));
}

void fnCallsFor(Symbol *f, int) {
    if ((f->flags & 0x80) || (f->locFlags & (LF_NO_CODE | LF_UNREACHED)) || f->cgNode == nullptr) {
        return;
    }
    emitFnCalls(f);
    g_anyProcessed = true;
}

void clearVisited() {
    for (CallGraphNode *n : callGraphNodes()) {
        n->flags &= static_cast<uint16_t>(~CGN_VISITED);
    }
}

int cmpSdbOrder(Symbol *a, Symbol *b) {
    bool fa = a->funcInfo != nullptr;
    bool fb = b->funcInfo != nullptr;
    if (fa != fb) {
        return fa ? -1 : 1;
    }
    int c = strcasecmp(a->srcFile ? a->srcFile : "", b->srcFile ? b->srcFile : "");
    if (c != 0) {
        return c;
    }
    if (a->srcLine != b->srcLine) {
        return a->srcLine < b->srcLine ? -1 : 1;
    }
    return a->serial < b->serial ? -1 : (a->serial > b->serial ? 1 : 0);
}

void measureRound(Symbol *f, int) {
    if (f->funcInfo != nullptr && (f->locFlags & LF_UNREACHED) == 0 && !bankRunReplay(f)) {
        genFunctionCode(f->funcInfo, 2);
    }
}

// What only the preparation and allocation rounds read goes before the
// final emission, which writes each function from its blocks: the node
// sequences as read (a level copy shares its function's), and the
// statements flattened from the blocks of a compiled function.
void dropRoundForms() {
    for (const std::unique_ptr<FuncInfo> &fi : g_wpp.infoStore) {
        fi->nodeSeqs.clear();
        fi->nodeSeqs.shrink_to_fit();
        if (!fi->blocks.empty()) freeFuncStatements(fi.get());
    }
}

// The rounds until no function's bank states move. A function whose last
// measuring run started from the states it would start from now (the same
// entry states of the function and its blocks, the same exit states of its
// callees) is not run again: the round takes what that run did.
void bankFixpoint() {
    blockRunsForget();
    for (int round = 0; round < 5; ++round) {
        g_wpp.bankStateChanged = false;
        for (Symbol *f : g_wpp.allFuncs) {
            f->bankVisited = false;
        }
        walkCallGraph(measureRound, 12, CG_CALL);
        walkCallGraph([](Symbol *f, int) {
            if (f->funcInfo != nullptr && (f->locFlags & LF_UNREACHED) == 0) {
                settleBankState(f->funcInfo);
            }
        }, 12, CG_CALL);
        if (!g_wpp.bankStateChanged) {
            break;
        }
    }
}

}  // namespace

CallBoundary callBoundary() { return {g_wpp.externals, g_wpp.libraryRoots, g_wpp.passedOut}; }

const char *symLabelOf(const Symbol *s) {
    if (s->labelName != nullptr) {
        return s->labelName;
    }
    return asmNameOf(s);
}

std::vector<Symbol *> mainLineRoots() {
    if (!g_wpp.libraryRoots.empty()) {
        return g_wpp.libraryRoots;
    }
    return {symFind("_main")};
}

uint32_t libraryModuleHash() {
    uint32_t hash = 0;
    if (!g_wpp.libraryRoots.empty()) {
        for (const char *c = asmNameOf(g_wpp.libraryRoots.front()); *c != '\0'; ++c) {
            hash = hash * 31 + static_cast<unsigned char>(*c);
        }
    }
    return hash;
}

bool isLibraryRoot(const Symbol *func) {
    return std::find(g_wpp.libraryRoots.begin(), g_wpp.libraryRoots.end(), func) != g_wpp.libraryRoots.end();
}

void genProgram() {
    // The function-list run only tells which printf features the program
    // uses: the whole-program phase adds to a list that already has a
    // function (the used-result mark), so without one there is nothing to do.
    if (gen.fnListMode && !anyPrintfFunction()) {
        return;
    }
    WppState &w = g_wpp;
    DataLayout &d = datalayout();
    w.haveAllocQueue = true;
    w.allocQueue.clear();
    Symbol *mainSym = symFind("_main");
    if (w.autoSpaces.empty()) {
        for (MemoryRegion *r : autoRegions()) {
            w.autoSpaces.push_back(r);
        }
        if (w.autoSpaces.empty() && regiontables().data != nullptr) {
            w.autoSpaces.push_back(regiontables().data);
        }
    }
    bool haveMain = mainSym != nullptr && mainSym->funcInfo != nullptr;
    if (!haveMain) {
        if (gen.fnListMode) {
            return;
        }
        // The build as a whole lacks it: no position.
        gen.curSrcFile = nullptr;
        alert_report(1091, "_main");
        // A module without _main is a library module: every global function
        // it defines is called from other modules, so each is a root.
        w.libraryRoots.clear();
        gen.libraryModule = true;
        for (Symbol *f : w.allFuncs) {
            if (f->funcInfo != nullptr && f->storage == 4 && f->copyOf == nullptr && !f->libraryDecl &&
                (typeQualBits(f->type) & 0x10) == 0) {
                // Its pointer parameters and result take the targets that
                // callers compiled apart assume (the pointer analysis). A
                // call through a function pointer it is given goes through
                // the program's function-pointer table with the arguments in
                // the parameter area "?___fpcall" that the program names.
                w.libraryRoots.push_back(f);
                // Qel12 callers elsewhere enter it through its stub.
                if (targetmodel().family == kQel12) {
                    f->locFlags |= LF_ENTRY_STUB;
                }
                // Its callers are elsewhere: its result may be used.
                f->flags |= SF_RESULT_USED;
                callGraphNode(f)->flags |= CGN_RESULT_USED;
            }
        }
        // The frames of library modules add up instead of sharing memory:
        // a library module keeps them out of the small common memory and out
        // of the first bank, which the program's own data fills first, and
        // the modules, by their names, spread over the other banks.
        std::vector<MemoryRegion *> banked;
        for (MemoryRegion *r : w.autoSpaces) {
            if (r->bank > 0) {
                banked.push_back(r);
            }
        }
        if (!banked.empty() && !w.libraryRoots.empty()) {
            std::rotate(banked.begin(), banked.begin() + libraryModuleHash() % banked.size(), banked.end());
            for (MemoryRegion *r : w.autoSpaces) {
                if (r->bank == 0) {
                    banked.push_back(r);
                }
            }
            w.autoSpaces = banked;
        }
    } else if (gen.mainExit) {
        mainSym->flags |= SF_RESTART;
        mainSym->useCount = 1;
    }
    for (auto &[name, rec] : gen.objCallTable) {
        if (rec.callee.empty()) {
            continue;
        }
        Symbol *callee = symLookup(sc_intern(rec.callee.c_str()));
        Symbol *caller = symLookup(sc_intern(rec.caller.c_str()));
        for (Symbol *s : {callee, caller}) {
            if (s->funcInfo == nullptr && !isFunctionType(s->type)) {
                s->type = typeDerive(typeNamed("i"), TK_FUNCTION);
            }
            if (s->asmName == nullptr) {
                s->asmName = s->labelName = s->name;
            }
            callGraphNode(s);
        }
        addCallEdge(caller, callee, false);
    }
    for (auto &[name, rec] : gen.funcSizeTable) {
        if (Symbol *f = symFind(sc_intern(name.c_str())); f != nullptr) {
            f->autoSize = std::max(f->autoSize, rec.autoSize);
            f->argSize = std::max(f->argSize, rec.argSize);
        }
    }

    // Call graph and pointer graph.
    w.phase = 1;
    gen.pointerTypeCheck = !gen.fnListMode;
    prepareFunctions(w.allFuncs, true);
    buildCallGraph();
    for (Symbol *x : w.externals) {
        TypeNode *ft = typeUnqual(x->type);
        TypeNode *rt = ft != nullptr ? ft->inner : nullptr;
        if (rt != nullptr && typeIsPointer(rt)) {
            if (Symbol *base = baseObject(typeInner(typeUnqual(rt))); base != nullptr) {
                if (Symbol *v = valueSym(x); v != nullptr) {
                    addPointerFlow(symPointerInfo(base), symPointerInfo(v));
                }
            }
        }
    }
    if (haveMain) {
        scanMainStart(mainSym);
    }
    // The rounds until the pointer analysis settles rebuild the functions
    // that the call graph reaches so far and those whose address is taken
    // (a call through a pointer may reach them once the analysis adds them
    // as its targets). The others keep the statements of the round before:
    // the flows those gave the analysis are already in it. A function that
    // the analysis makes reachable is rebuilt in the round after, so the
    // last round, after which nothing changes, has rebuilt every function
    // reached in the end. The first analysis takes the flows of the round
    // above, which rebuilt every function; only when it finds nothing new
    // is that round repeated, with the call graph it built (the copies for
    // further interrupt levels are made from it), as every later round is.
    std::vector<Symbol *> roundFuncs = gen.fnListMode ? w.allFuncs : callGraphReachedOrAddressed(w.allFuncs);
    for (bool first = true;; first = false) {
        if (!first) {
            prepareFunctions(roundFuncs, true);
        }
        if (!pointerAnalysis()) {
            if (first) {
                continue;
            }
            break;
        }
        if (!gen.fnListMode) {
            roundFuncs = callGraphReachedOrAddressed(w.allFuncs);
        }
    }
    gen.pointGraphCompleted = true;
    gen.pointerTypeCheck = false;
    prunePointerTargets();
    walkCallGraph(passResultUsed, 14, CG_CALL);
    for (Symbol *f : w.allFuncs) {
        f->locFlags |= LF_UNREACHED;
        f->useCount = 0;
    }
    walkCallGraph(countReached, 12, CG_CALL);
    for (Symbol *f : w.allFuncs) {
        if (f->useCount != 0) {
            walkStatements(f, WALK_NODE_RIGHT_LEFT, markWrites, f);
        } else if (!gen.fnListMode && !f->libraryDecl) {
            setPosition(f);
            alert_report(520, asmNameOf(f));
        }
    }
    if (gen.fnListMode) {
        return;
    }

    // Preparation rounds. The functions that no root reaches keep the
    // statements of the last round: nothing reads them again.
    std::vector<Symbol *> reached;
    for (Symbol *f : w.allFuncs) {
        if (f->useCount != 0) {
            reached.push_back(f);
        }
    }
    prepareFunctions(reached, true);
    zeroDataUses();
    for (Symbol *s : d.nvObjects) {
        if (s->locFlags & LF_INT_ACCESS) {
            s->flags |= SF_WRITTEN | SF_MODIFIED;
        }
    }
    for (Symbol *s : d.bssObjects) {
        s->flags |= SF_WRITTEN;
        if ((s->flags & (0x80 | SF_KEEP)) || (s->locFlags & LF_INT_ACCESS)) {
            s->flags |= SF_MODIFIED;
        }
    }
    markDataWrites(d.constObjects);
    markDataWrites(d.idataObjects);
    w.redoList.clear();
    for (Symbol *f : w.allFuncs) {
        if (f->useCount != 0) {
            w.redoList.push_back(f);
        }
    }
    w.phase = 2;
    prepareFunctions(w.redoList, false);
    for (auto *list : {&d.idataObjects, &d.constObjects, &d.nvObjects, &d.bssObjects}) {
        dropUnusedObjects(*list, true);
    }
    for (Symbol *f : w.redoList) {
        dropUnusedObjects(f->params, false);
        dropUnusedObjects(f->autos, false);
    }
    w.phase = 3;
    w.initDataFlag = true;
    prepareFunctions(w.redoList, false);
    zeroDataUses();
    for (Symbol *f : w.redoList) {
        walkStatements(f, WALK_NODE_RIGHT_LEFT, markWrites, f);
    }
    // The initial values of the objects kept so far use the objects they
    // name (a pointer initialised with &s keeps s).
    markDataWrites(d.constObjects);
    markDataWrites(d.idataObjects);
    for (auto *list : {&d.idataObjects, &d.nvObjects, &d.bssObjects}) {
        dropUnusedObjects(*list, true);
    }
    w.frameUseTotal = 0;
    for (auto *list : {&d.bssObjects, &d.nvObjects, &d.idataObjects}) {
        for (Symbol *s : *list) {
            s->savedUseCount = s->useCount;
            w.frameUseTotal += s->useCount;
        }
    }
    noteFrameUses(w.redoList);
    w.frameRedirect = true;
    w.allocQueue.clear();
    layoutData();
    resizePointers();
    allocCompiledStacks();

    // The allocation loop: compile, settle bank state, allocate, redo.
    std::unordered_set<Symbol *> compiled;
    w.passCount = 0;
    do {
        if (++w.passCount == kAllocRounds) {
            alert_report(kMsgAllocUnsettled, static_cast<unsigned>(kAllocRounds - 1));
            program_exit(1);
        }
        bankRunsForget();
        prepareFunctions(w.redoList, false);
        std::stable_sort(w.redoList.begin(), w.redoList.end(),
                         [](Symbol *a, Symbol *b) { return cmpFuncDepth(a, b) < 0; });
        banktracker().touched = false;
        w.funcPassActive = true;
        for (Symbol *f : w.redoList) {
            setHookFunction(f);
            compileFunction(f);
            compiled.insert(f);
        }
        // A compilation may call a function that no round reached before: a
        // division narrowed to a byte once its divisor is a known constant
        // ("q = x / (n = 7)") calls the byte routine. It is prepared and
        // compiled in this pass as well, before anything measures or lays
        // out its code.
        for (;;) {
            std::vector<Symbol *> late;
            g_walkReached.clear();
            walkCallGraph(noteWalkReached, 12, CG_CALL);
            for (Symbol *f : g_walkReached) {
                if (f->funcInfo != nullptr && compiled.count(f) == 0 &&
                    std::find(late.begin(), late.end(), f) == late.end()) {
                    late.push_back(f);
                }
            }
            g_walkReached.clear();
            if (late.empty()) {
                break;
            }
            for (Symbol *f : late) {
                f->locFlags &= ~LF_UNREACHED;
                if (f->useCount == 0) {
                    f->useCount = 1;
                }
            }
            prepareFunctions(late, false);
            for (Symbol *f : late) {
                setHookFunction(f);
                compileFunction(f);
                compiled.insert(f);
                if (std::find(w.redoList.begin(), w.redoList.end(), f) == w.redoList.end()) {
                    w.redoList.push_back(f);
                }
            }
        }
        setHookFunction(nullptr);
        w.funcPassActive = false;
        (void)reclassifiedPointers(w.pointerClasses);
        if (alert_failed()) {
            return;
        }
        w.phase = 5;
        if (banktracker().touched) {
            bankFixpoint();
        }
        w.redoList.clear();
        w.frameRedirect = false;
        walkCallGraph(clearLevelMask, 12, CG_CALL);
        walkCallGraph(setLevelMask, 12, CG_CALL);
        layoutData();
        Vector *queue = vec_new();
        for (Symbol *s : w.allocQueue) {
            vec_push(queue, s);
        }
        allocGlobals(queue, true);
        for (MemoryRegion *r : w.autoSpaces) {
            r->autos = 0;
        }
        clearFrameBase();
        allocCompiledStacks();
        if (regiontables().data != nullptr) {
            w.summaryStack = regiontables().data->autos;
        }
        allocGlobals(queue, false);
        for (unsigned i = 0; i < vec_size(queue); ++i) {
            queueForAlloc(static_cast<Symbol *>(vec_get(queue, i)));
        }
        vec_free(queue);
        std::unordered_set<Symbol *> inRedo(w.redoList.begin(), w.redoList.end());
        for (Symbol *s : resizePointers()) {
            addDependents(w.redoList, inRedo, s);
        }
        for (Symbol *s : reclassifiedPointers(w.pointerClasses)) {
            addDependents(w.redoList, inRedo, s);
        }
        for (Symbol *s : w.allocQueue) {
            addDependents(w.redoList, inRedo, s);
        }
        w.allocQueue.clear();
        // A function that now returns through its jump table takes its
        // arguments and gives its result through its parameter area, and
        // its callers enter it by a jump: both are compiled again.
        for (Symbol *f : std::exchange(entrystate().newJumpReturns, {})) {
            addDependents(w.redoList, inRedo, f);
            addDependents(w.redoList, inRedo, funcParamSym(f));
        }
    } while (!w.redoList.empty());

    // Final emission: the node sequences as read and the statements
    // flattened from the blocks served the rounds, which are over.
    bankRunsForget();
    dropRoundForms();
    nodePoolFree();
    w.phase = 6;
    w.frameRedirect = true;
    gen.mainExit = false;
    std::vector<Symbol *> sdbOrder;
    for (Symbol *f : w.allFuncs) {
        if (f->useCount != 0) {
            f->locFlags |= LF_UNREACHED;
        }
        sdbOrder.push_back(f);
    }
    for (auto *list : {&d.idataObjects, &d.constObjects, &d.nvObjects, &d.bssObjects}) {
        sdbOrder.insert(sdbOrder.end(), list->begin(), list->end());
    }
    std::stable_sort(sdbOrder.begin(), sdbOrder.end(), [](Symbol *a, Symbol *b) { return cmpSdbOrder(a, b) < 0; });
    gen.dryRun = false;
    asmwriter().dryRun = false;
    // A function with a body gets its record where its code is written,
    // right before its scope; the others, and functions that code is never
    // written for, get theirs here or after the emission.
    for (Symbol *s : sdbOrder) {
        int sc = s->storage;
        if (((sc == 1 || sc == 3 || sc == 4 || sc == 5) && s->blockLevel > 1) ||
            (s->funcInfo != nullptr && isFunctionType(s->type))) {
            continue;
        }
        sdbWriteVar(s);
    }
    walkCallGraph(emitFrameOffsets, 12, CG_CALL);
    if (alert_failed()) {
        return;
    }
    if (hasCompiledStackFunc()) {
        clearVisited();
        g_calledExternals.clear();
        g_anyProcessed = false;
        gen.curLevelMask = 1;
        if (mainSym != nullptr) {
            walkFromRoot(mainSym, fnCallsFor, 0, 12, CG_CALL);
            if (g_anyProcessed) {
                asmPrintf("\tFNROOT\t%s\n", asmNameOf(mainSym));
            }
        }
        // A library module's roots give their calls; the program that calls
        // them names the root.
        for (Symbol *f : w.libraryRoots) {
            walkFromRoot(f, fnCallsFor, 0, 12, CG_CALL);
        }
        for (IntLevel *l : w.intLevels) {
            gen.curLevelMask = 1u << l->level;
            bool any = false;
            for (Symbol *f : l->functions) {
                g_anyProcessed = false;
                walkFromRoot(f, fnCallsFor, 0, 12, CG_CALL);
                if (g_anyProcessed) {
                    asmPrintf("\tFNCALL\tintlevel%u,%s\n", l->level, symLabelOf(f));
                    any = true;
                }
            }
            if (any) {
                asmPrintf("\tglobal\tintlevel%u\n", l->level);
                asmPrintf("\tFNROOT\tintlevel%u\n", l->level);
            }
        }
        // The functions of other modules that the code calls (the interrupt
        // function's too), and the parameter areas through which it passes
        // arguments and results.
        for (Symbol *x : g_calledExternals) {
            asmPrintf("\tglobal\t%s\n", asmNameOf(x));
            // Qel12 enters it through the stub its module gives it (the
            // functions the program passed in are reached through its
            // function-pointer table instead).
            if (targetmodel().family == kQel12 && (x->flags & SF_ABSOLUTE) == 0 &&
                std::strcmp(asmNameOf(x), "___fpcall") != 0) {
                asmPrintf("\tglobal\tentry_%s\n", asmNameOf(x));
            }
            if ((x->locFlags & LF_REENTRANT) == 0) {
                asmPrintf("\tglobal\t%s\n", asmNameOf(funcParamSym(x)));
            }
        }
        clearVisited();
    }
    gen.curLevelMask = 1;
    emitData();
    emitSummaries();
    walkCallGraph(emitFunction, 12, CG_CALL);
    for (Symbol *s : sdbOrder) {
        if (s->funcInfo != nullptr && isFunctionType(s->type) && (s->flags & SF_SDB_WRITTEN) == 0) {
            sdbWriteVar(s);
        }
    }
    emitFunctionInfoHtml();
    gen.curLevelMask = 1;
}
