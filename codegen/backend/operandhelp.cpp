#include "operandhelp.h"

#include "asmwriter.h"
#include "exprnode.h"
#include "icode.h"
#include "regmodel.h"
#include "symtypes.h"

namespace {

// Position (1..32) of the only set bit of v; 0 when v has not exactly one bit.
unsigned onlyBit(uint32_t v) {
    if (v == 0 || (v & (v - 1))) return 0;
    unsigned pos = 1;
    while (!(v & 1)) {
        v >>= 1;
        ++pos;
    }
    return pos;
}

int arithOf(const ExprNode *n) {
    const TypeNode *t = n ? n->type : nullptr;
    if (t && t->kind == 4 && t->inner) t = t->inner;
    return t ? t->arith : 0;
}

}  // namespace

const char *classSuffixOf(int arithClass) {
    static const char *const suffix[4] = {"", "a", "l", "f"};
    return arithClass >= 0 && arithClass < 4 ? suffix[arithClass] : "";
}

const char *classSuffix(const ExprNode *node) { return classSuffixOf(arithOf(node)); }

const char *regPrintName(unsigned n, int family) {
    if (n == 1) return "wreg";
    if (n == 27) return family == kQel14E ? "indf0" : "indf";
    if (n == 28) return "indf1";
    return regName(n);
}

const char *opMnemonicOf(uint32_t op, bool unsignedLeft, int position, int family) {
    switch (op) {
    case OP_AND:
    case OP_ASG_AND: return "andwf";
    case OP_ADD:
    case OP_ASG_ADD:
        switch (position) {
        case 1: return "n";
        case 3: return "addwfc";
        default: return "incf";
        }
    case OP_POSTINC:
        switch (position) {
        case 1: return "";
        case 2: return "-";
        case 3: return family == kQel14E ? "addwfc" : "incf";
        case 4: return "addwf";
        case 5: return "n";
        default: return "decf";
        }
    case OP_SUB:
    case OP_ASG_SUB:
        switch (position) {
        case 1: return "";
        case 3: return "subwfb";
        default: return "decf";
        }
    case OP_POSTDEC:
        switch (position) {
        case 1: return "-";
        case 2: return "";
        case 3: return family == kQel14E ? "subwfb" : "decf";
        case 4: return "subwf";
        case 5: return "";
        default: return "incf";
        }
    case OP_NE:
    case OP_LT: return "";
    case OP_EQ:
    case OP_GE: return "n";
    case OP_ASG_SHR:
    case OP_SHR: return unsignedLeft ? "c" : "s";
    case OP_ASG_XOR:
    case OP_XOR: return "xorwf";
    case OP_ASG_OR:
    case OP_OR: return "iorwf";
    default: return nullptr;
    }
}

const char *opMnemonic(uint32_t op, const ExprNode *node, int position, int family) {
    bool unsignedLeft = node && (ic_op_arity(static_cast<int>(node->op)) == OPP_BINARY) && node->left &&
                        arithOf(node->left) == 2;
    return opMnemonicOf(op, unsignedLeft, position, family);
}

unsigned maskBitByteOf(int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    if (onlyBit(v) == 0) v = ~v;
    unsigned s = onlyBit(v);
    return s >= 1 ? (s - 1) / 8 : 0;
}

unsigned maskBitByte(const ExprNode *node) { return node ? maskBitByteOf(node->value) : 0; }
