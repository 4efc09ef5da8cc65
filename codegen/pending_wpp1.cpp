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


WEAK MemoryRegion *findRegion(Symbol *, bool) { return nullptr; }
WEAK uint32_t regionUsed(MemoryRegion *) { return 0; }
WEAK void allocGlobals(Vector *, bool) {}

WEAK ExprNode *simplify(ExprNode *tree) { return tree; }
WEAK ExprNode *simplifyTree(ExprNode *tree) { return tree; }
WEAK bool expandAssign(ExprNode *stmt, Vector *out) {
    vec_push(out, stmt);
    return false;
}
