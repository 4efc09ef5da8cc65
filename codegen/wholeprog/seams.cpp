// genmar's seams: every part's run state back to the start, and the
// defaults of the seams in gen.phases through which the order of phases
// (core/cgmain.cpp) reaches the back end and this phase. The one place that
// knows every part of the code generator; the whole-program phase then
// installs its own functions.
#include <algorithm>
#include <string>

#include "asmhead.h"
#include "asmwriter.h"
#include "compile.h"
#include "datalayout.h"
#include "decl.h"
#include "emit.h"
#include "exprnode.h"
#include "flow.h"
#include "funcentry.h"
#include "funcsyms.h"
#include "genmar.h"
#include "matcher.h"
#include "pointers.h"
#include "regions.h"
#include "regmodel.h"
#include "sdbwriter.h"
#include "simplify.h"
#include "symtypes.h"
#include "targetmem.h"
#include "wpp.h"

namespace {

void defAsmWrite(const char *text) { asmPrintf("%s", text); }
void defAsmHead() { emitAsmHeader(targetmodel().chipName.c_str(), targetmodel().family, gen.mFlags); }
void defAsmEnd() {
    AsmEnd end;
    end.btempAddr = targetmodel().btempAddr;
    end.btempSize = targetmodel().btempSize;
    // The function-pointer table: the functions called through pointers
    // and whether any code calls the table.
    entryFillAsmEnd(end, wpp().allFuncs);
    end.fptableRequested = emitstate().fptableRequested;
    end.levelFptableRequested = emitstate().levelFptableRequested;
    for (Symbol *f : wpp().passedOut) {
        if ((f->locFlags & LF_UNREACHED) == 0 && funcParamSym(f) != nullptr) {
            end.passedParamArea = std::string("?") + (f->asmName != nullptr ? f->asmName : f->name);
            break;
        }
    }
    // A program that gives a library function's function-pointer parameter
    // no function (a null pointer) still links against the library's call
    // through the table: the parameter area the library writes the arguments
    // to is the program's, as large as the largest such pointer needs.
    if (end.passedParamArea.empty() && !gen.libraryModule) {
        for (Symbol *x : wpp().externals) {
            TypeNode *xt = typeUnqual(x->type);
            if (xt == nullptr || xt->kind != TK_FUNCTION) continue;
            for (unsigned k = 0; k < vec_size(xt->members); ++k) {
                TypeNode *pt = typeUnqual(static_cast<TypeNode *>(vec_get(xt->members, k)));
                TypeNode *ft = pt != nullptr && pt->kind == TK_POINTER ? typeUnqual(pt->inner) : nullptr;
                if (ft == nullptr || ft->kind != TK_FUNCTION) continue;
                auto boundarySize = [](TypeNode *t) {
                    TypeNode *u = typeUnqual(t);
                    if (u == nullptr) return 0u;
                    return u->kind == TK_POINTER ? std::max(typeSize(u), boundaryPointerSize(u)) : typeSize(u);
                };
                uint32_t args = 0;
                for (unsigned i = 0; i < vec_size(ft->members); ++i)
                    args += boundarySize(static_cast<TypeNode *>(vec_get(ft->members, i)));
                end.emptyParamAreaSize = std::max({end.emptyParamAreaSize, args, boundarySize(ft->inner), 1u});
            }
        }
        for (MemoryRegion *r : autoRegions()) {
            if (end.emptyParamAreaSize != 0 && r->bank >= 0 && r->name != nullptr) {
                end.emptyParamAreaClass = r->name;
                break;
            }
        }
        if (end.emptyParamAreaClass.empty()) end.emptyParamAreaSize = 0;
    }
    emitAsmEnd(end);
}
void defNothing() {}
void defInitRegSets() { initRegSets(targetmodel().family == kQel12); }
FuncInfo *defNewFunc(Symbol *) { return nullptr; }
void defAddStatement(FuncInfo *, Vector *seq) {
    ExprNode *tree = seqToTree(seq);
    seqFree(seq);
    freeTree(tree);
    gen.pendingComment = nullptr;
}
void defGenStatement(ExprNode *node) {
    genStatement(node);
    freeTree(node);
}
void defRegList(Symbol *, const char *) {}
// The code rules see the family and optimisation bits.
void defFlagsFinal() { matchcontext().mFlags = gen.mFlags; }

}  // namespace

void gen_reset() {
    gen = GenState();
    declReset();
    targetmodel_reset();
    asmwriter_reset();
    funcsyms_reset();
    sdbReset();
    flow_reset();
    prepare_reset();
    expand_reset();
    nullTests_reset();
    // Regions, pointer records and the data lists.
    regions_reset();
    pointers_reset();
    datalayout_reset();
    gen.phases = GenPhases{defAsmWrite,     defAsmHead,        defAsmEnd,    setupRegions,  genProgram,
                           defNothing,      layoutData,        defInitRegSets, defNothing,  readDeclarationRecord,
                           defNewFunc,      defAddStatement,   defGenStatement, defRegList,
                           defFlagsFinal};
    // The emission state first: the whole-program phase installs its hooks there.
    emitstate_reset();
    // The whole-program phase.
    wpp_reset();
    installWholeProgramPhase();
    matchcontext().emitStatement = emitStatement;
}
