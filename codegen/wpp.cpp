// Function records and the run state of the whole-program phase.
#include "wpp.h"

#include <algorithm>

#include "alert.h"
#include "banktrack.h"
#include "callgraph.h"
#include "exprnode.h"
#include "genmar.h"
#include "pointers.h"
#include "regmodel.h"
#include "simplify.h"
#include "symtypes.h"

namespace {
WppState g_wpp;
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
}

FuncInfo *new_func(Symbol *func) {
    if (gen.pointGraphCompleted) {
        alert_print("Internal error - new_func() found pointGraphCompleted");
    }
    gen.labelBase = gen.maxLabel;
    auto owned = std::make_unique<FuncInfo>();
    FuncInfo *info = owned.get();
    g_wpp.infoStore.push_back(std::move(owned));
    info->webs = vec_new();
    info->finishedWebs = vec_new();
    info->trackedVars = vec_new();
    info->usedRegs = set_new(nullptr);
    info->clobberedRegs = set_new(nullptr);
    info->func = func;
    info->declLevelMask = static_cast<uint16_t>(gen.pendingLevelMask != 0 ? gen.pendingLevelMask : 1);
    func->funcInfo = info;
    callGraphNode(func);
    bool interrupt = (typeQualBits(func->type) & 0x10) != 0;
    bool external = func->storage == 4 && func->asmName != nullptr && gen.objRefTable.count(func->asmName) != 0;
    if (interrupt || external) {
        intLevelAdd(func);
    }
    func->levelMask |= static_cast<uint16_t>(gen.curLevelMask);
    func->rootLevel = static_cast<uint16_t>(gen.curLevelMask);
    info->levelMask = func->levelMask;
    info->statements = vec_new();
    info->nodeSeqs = vec_new();
    if (std::find(g_wpp.allFuncs.begin(), g_wpp.allFuncs.end(), func) == g_wpp.allFuncs.end()) {
        g_wpp.allFuncs.push_back(func);
    }
    func->libraryDecl = gen.libraryCode;
    return info;
}

namespace {
void appendPrefix(Vector *seq, ExprNode *n) {
    if (n == nullptr) {
        return;
    }
    vec_push(seq, n);
    appendPrefix(seq, n->left);
    appendPrefix(seq, n->right);
}
}  // namespace

void addStatement(FuncInfo *info, Vector *seq) {
    ExprNode *tree = seqToTree(seq);
    if (tree != nullptr) {
        tree->comment = gen.pendingComment;
    }
    gen.pendingComment = nullptr;
    // The tree owns copies of the nodes: the sequence's own go back.
    ExprNode *copy = copyTree(tree);
    seqFree(seq);
    if (copy == nullptr || info == nullptr) {
        freeTree(copy);
        return;
    }
    Vector *stmts = vec_new();
    if (expandAssign(copy, stmts)) {
        vec_free(stmts);
        return;
    }
    for (unsigned i = 0; i < vec_size(stmts); ++i) {
        Vector *one = vec_new();
        appendPrefix(one, static_cast<ExprNode *>(vec_get(stmts, i)));
        vec_push(info->nodeSeqs, one);
    }
    vec_free(stmts);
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
    for (Symbol *t : pointerTargetSyms(targets)) {
        symNoteUse(t, n);
    }
}

Symbol *symForLevel(Symbol *sym, uint32_t levelMask) {
    if (sym == nullptr) {
        return nullptr;
    }
    for (Symbol *c : sym->levelCopies) {
        if (c->levelMask & levelMask) {
            return c;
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
    if (sym == nullptr) {
        return;
    }
    auto inRedo = [&](Symbol *s) { return std::find(redo.begin(), redo.end(), s) != redo.end(); };
    if (sym->funcInfo != nullptr && !inRedo(sym)) {
        redo.push_back(sym);
    }
    if ((sym->storage == 1 || sym->storage == 2) && sym->owner != nullptr && !inRedo(sym->owner)) {
        addDependents(redo, sym->owner);
    }
    for (auto *list : {&sym->users, &sym->dependents}) {
        for (Symbol *f : *list) {
            if (!inRedo(f)) {
                addDependents(redo, f);
            }
        }
    }
}
