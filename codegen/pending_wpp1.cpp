// Stand-ins for services of neighbouring phases that the whole-program phase
// calls; each yields to the real definition.
#include <algorithm>
#include <vector>

#include "callgraph.h"
#include "compile.h"
#include "funcsyms.h"
#include "pointers.h"
#include "regions.h"
#include "simplify.h"
#include "symtypes.h"

#define WEAK __attribute__((weak))

WEAK PointerInfo *symPointerInfo(Symbol *) { return nullptr; }
WEAK void addPointerFlow(PointerInfo *, PointerInfo *) {}
WEAK bool pointerAnalysis() { return false; }
WEAK void prunePointerTargets() {}
WEAK std::vector<Symbol *> resizePointers() { return {}; }
WEAK Symbol *baseObject(TypeNode *) { return nullptr; }
WEAK std::vector<PointerInfo *> allPointerInfos() { return {}; }
WEAK std::vector<Symbol *> pointerTargetSyms(PointerInfo *) { return {}; }
WEAK Symbol *pointerInfoSym(PointerInfo *) { return nullptr; }

WEAK uint32_t layoutParams(Symbol *) { return 0; }
WEAK Symbol *funcParamSym(Symbol *) { return nullptr; }
WEAK Symbol *funcAutoSym(Symbol *) { return nullptr; }
WEAK Symbol *valueSym(Symbol *sym) { return sym; }
WEAK void makeReentrant(Symbol *func) { func->locFlags |= 0x4000; }


WEAK MemoryRegion *findRegion(Symbol *) { return nullptr; }
WEAK uint32_t regionUsed(MemoryRegion *) { return 0; }
WEAK void allocGlobals(Vector *, bool) {}

WEAK ExprNode *simplify(ExprNode *tree) { return tree; }
WEAK ExprNode *simplifyTree(ExprNode *tree) { return tree; }
WEAK bool expandAssign(ExprNode *stmt, Vector *out) {
    vec_push(out, stmt);
    return false;
}

// ---- until the per-function compilation joins ----
#include "banktrack.h"
#include "emit.h"
#include "exprnode.h"
#include "funcemit.h"
#include "genmar.h"
#include "icode.h"
#include "regmodel.h"
#include "treewalk.h"
#include "wpp.h"

// The statement trees are rebuilt from the statements as read.
WEAK void prepareFunctions(std::vector<Symbol *> &funcs, bool) {
    for (Symbol *f : funcs) {
        uint32_t size = layoutParams(f);
        f->argSize = std::max(f->argSize, size);
        FuncInfo *info = f->funcInfo;
        if (info == nullptr) {
            continue;
        }
        freeTree(info->headStatement);
        info->headStatement = nullptr;
        for (unsigned i = 0; i < vec_size(info->statements); ++i) {
            freeTree(static_cast<ExprNode *>(vec_get(info->statements, i)));
        }
        vec_clear(info->statements);
        Symbol *saved = gen.curFunc;
        gen.curFunc = f;
        for (unsigned i = 0; i < vec_size(info->nodeSeqs); ++i) {
            Vector *seq = vec_copy(static_cast<Vector *>(vec_get(info->nodeSeqs, i)));
            ExprNode *tree = copyTree(seqToTree(seq));
            vec_free(seq);
            if (tree == nullptr) {
                continue;
            }
            const char *comment = tree->comment;
            tree = simplifyTree(tree);
            if (tree != nullptr && tree->op != OP_ASM && tree->op != OP_LABEL) {
                tree = nodeRewrite(tree);
            }
            if (tree != nullptr) {
                tree->comment = comment;
                tree = simplify(tree);
            }
            if (tree != nullptr) {
                funcAddExpr(tree);
            }
        }
        gen.curFunc = saved;
    }
    buildCallGraph();
}
WEAK bool makeLevelCopies(std::vector<Symbol *> &) { return false; }
WEAK void noteFrameUses(std::vector<Symbol *> &funcs) {
    for (Symbol *f : funcs) {
        for (auto *list : {&f->params, &f->autos}) {
            for (Symbol *v : *list) {
                v->savedUseCount = v->useCount;
                if (v->useCount != 0) {
                    v->locFlags |= LF_IN_USE;
                }
                wpp().frameUseTotal += v->useCount;
            }
        }
    }
}
WEAK bool scanMainStart(Symbol *) { return false; }
WEAK ExprNode *markWrites(void *, ExprNode *node, bool, bool, bool) {
    if (node != nullptr && node->op == OP_ID && node->sym != nullptr) {
        ++node->sym->useCount;
    }
    if (node != nullptr && node->op == OP_ASSIGN && node->left != nullptr && node->left->op == OP_ID &&
        node->left->sym != nullptr) {
        node->left->sym->flags |= SF_WRITTEN | SF_MODIFIED;
    }
    return node;
}
WEAK bool dropUnusedObjects(std::vector<Symbol *> &, bool) { return false; }

// Compilation is one measuring run of the function's code.
WEAK void compileFunction(Symbol *func) {
    if (func->funcInfo == nullptr) {
        return;
    }
    banktracker().used = ~0u;
    banktracker().changed = ~0u;
    banktracker().known = 0;
    regmodel().maxTempUse = 0;
    if (regmodel().funcUsedRegs != nullptr) {
        set_clear(regmodel().funcUsedRegs);
    }
    genFunctionCode(func->funcInfo, 1);
    func->tempSize = regmodel().maxTempUse;
    if (regmodel().funcUsedRegs != nullptr) {
        set_assign(func->funcInfo->usedRegs, regmodel().funcUsedRegs);
    }
    if (callGraphNode(func) != nullptr) {
        func->cgNode->flags |= CGN_COMPILED;
    }
}

// ---- until the symbolic-debug writer joins ----
WEAK void sdbWriteVar(Symbol *) {}
WEAK uint32_t signatValue(Symbol *) { return 0; }
