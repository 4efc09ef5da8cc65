// Stand-ins for operations of other parts of the code generator that the
// placement and the data emission call. Each is weak: the real definition
// takes its place when it is linked in.
#include <cstdint>
#include <string>
#include <vector>

#include "asmwriter.h"
#include "datalayout.h"
#include "exprnode.h"
#include "genmar.h"
#include "regions.h"
#include "stringcache.h"
#include "symtypes.h"

struct PointerInfo;

#define WEAK __attribute__((weak))

WEAK bool regionHasRoom(MemoryRegion *region, uint32_t bytes) {
    if (!region) return true;
    if (region->size != 0 && regionUsed(region) + bytes > region->size) return false;
    return regionHasRoom(region->enclosing, bytes);
}

WEAK Symbol *valueSym(Symbol *) { return nullptr; }

WEAK ExprNode *newOpNode(uint32_t op, ExprNode *left, ExprNode *right) {
    ExprNode *n = newOpNode0(op);
    n->left = left;
    n->right = right;
    n->type = left != nullptr ? left->type : nullptr;
    return n;
}
WEAK ExprNode *newTypedConst(int32_t value, TypeNode *type) {
    ExprNode *n = newConst(value);
    n->type = type;
    return n;
}
WEAK ExprNode *simplifyTree(ExprNode *tree) { return tree; }

WEAK void useSymbolPosition(Symbol *sym) {
    if (sym->srcFile != nullptr) {
        gen.curSrcFile = sym->srcFile;
        gen.curSrcLine = sym->srcLine;
    }
}
WEAK bool callGraphHasEdges(Symbol *) { return false; }

// Until the whole-program phase joins: the data of the program is placed and
// written.
WEAK void genProgram() {
    if (gen.fnListMode) return;
    layoutData();
    Vector *changed = vec_new();
    allocGlobals(changed, true);
    allocGlobals(changed, false);
    vec_free(changed);
    emitData();
}
