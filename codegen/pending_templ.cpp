// Stand-ins for services that other parts of the code generator provide;
// each yields to the real definition when both are linked.
#include <cstdint>

#include "banksel.h"
#include "banktrack.h"
#include "funcentry.h"
#include "funcsyms.h"
#include "simplify.h"

#define WEAK __attribute__((weak))

WEAK void bankSelect(ExprNode *, int) {}
WEAK int objectBank(ExprNode *) { return -3; }
WEAK int targetBank(ExprNode *) { return -3; }
WEAK int operandBank(ExprNode *, int) { return -3; }
WEAK void selectIrpBank(int) {}
WEAK void preloadFsrBank(int) {}
WEAK void setFsrHigh(ExprNode *, int, int) {}

WEAK const char *sizeLetter(uint32_t size) {
    static const char *const letters[6] = {"v", "b", "w", "t", "l", ""};
    return size <= 5 ? letters[size] : "";
}
WEAK const char *bytePrefix(int index, int kind) {
    static const char *const four[4] = {"low(", "high(", "low highword(", "high highword("};
    if (kind == 1) return "(";
    if (kind == 2) return index == 1 ? "high(" : "low(";
    if ((kind == 3 || kind == 4) && index >= 0 && index < 4) return four[index];
    return "";
}

WEAK void bankSetBits(uint32_t, uint32_t) {}
WEAK void bankForget(uint32_t) {}
WEAK bool bankKnown(uint32_t) { return false; }
WEAK uint32_t bankValue(uint32_t) { return 0; }
WEAK void bankAtCall(ExprNode *) {}
WEAK void bankAfterCall(ExprNode *) {}

WEAK Symbol *funcParamSym(Symbol *) { return nullptr; }
WEAK Symbol *funcAutoSym(Symbol *) { return nullptr; }

WEAK ExprNode *simplify(ExprNode *tree) { return tree; }
WEAK ExprNode *simplifyTree(ExprNode *tree) { return tree; }
