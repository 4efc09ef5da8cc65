// Constant folding: operators over constant operands are evaluated at
// compile time in the target's sizes, and conversions are folded, pushed
// down into their operands or removed.
#include <cmath>
#include <cstdint>

#include "alert.h"
#include "backend_calls.h"
#include "exprnode.h"
#include "genmar.h"
#include "icode.h"
#include "opnode.h"
#include "simplify.h"
#include "symtypes.h"
#include "treewalk.h"

namespace {

constexpr unsigned kMsgDivZero = 743;
constexpr unsigned kMsgNarrowing = 752;
constexpr unsigned kMsgConstCompare = 768;

bool isFloat(TypeNode *t) { return typeArith(t) == AC_FLOAT; }

bool pointsToFunction(TypeNode *t) {
    TypeNode *u = typeUnqual(t);
    TypeNode *inner = u != nullptr && u->kind == TK_POINTER ? typeUnqual(u->inner) : nullptr;
    return inner != nullptr && inner->kind == TK_FUNCTION;
}

bool libraryCode() { return gen.curFunc != nullptr && (gen.curFunc->flags & 0x100) != 0; }

// Warning 768: a comparison with zero whose left side is known.
void noteConstCompare(ExprNode *n) {
    if (gen.warnLevel >= 0 || (n->op != OP_NE && n->op != OP_EQ) || n->left == nullptr || (n->left->flags & 0x40)) {
        return;
    }
    if (!isZeroConst(n->right)) {
        return;
    }
    ExprNode *l = n->left;
    for (;;) {
        if (l->op == OP_ASSIGN || l->op == OP_SEQ || l->op == OP_CALLSEQ) {
            l = l->right;
        } else if (l->op == OP_ADD && l->right != nullptr && l->right->op == OP_CONST) {
            l = l->right;
        } else {
            break;
        }
    }
    if (l->op == OP_CONST || (l->op == OP_ADDR && l->left != nullptr && l->left->op == OP_ID)) {
        gen.pendingWarning = kMsgConstCompare;
    }
}

bool isComparison(uint32_t op) {
    return op == OP_LT || op == OP_LE || op == OP_GT || op == OP_GE || op == OP_EQ || op == OP_NE;
}

// The signed table on 32-bit two's-complement values; false when the
// operator is not in it.
bool foldSigned(uint32_t op, int32_t a, int32_t b, int32_t &out) {
    uint32_t ua = static_cast<uint32_t>(a);
    uint32_t ub = static_cast<uint32_t>(b);
    switch (op) {
    case OP_NOT: out = a == 0; return true;
    case OP_NE: out = a != b; return true;
    case OP_EQ: out = a == b; return true;
    case OP_LT: out = a < b; return true;
    case OP_LE: out = a <= b; return true;
    case OP_GT: out = a > b; return true;
    case OP_GE: out = a >= b; return true;
    case OP_AND: out = a & b; return true;
    case OP_OR: out = a | b; return true;
    case OP_XOR: out = a ^ b; return true;
    case OP_LAND: out = a != 0 && b != 0; return true;
    case OP_LOR: out = a != 0 || b != 0; return true;
    case OP_MUL: out = static_cast<int32_t>(ua * ub); return true;
    case OP_ADD: out = static_cast<int32_t>(ua + ub); return true;
    case OP_SUB: out = static_cast<int32_t>(ua - ub); return true;
    case OP_DIV:
    case OP_MOD:
        if (b == 0) {
            alert_report_once(kMsgDivZero);
            out = a;
        } else if (b == -1) {
            // The most negative value divided by -1 wraps.
            out = op == OP_DIV ? static_cast<int32_t>(0u - ua) : 0;
        } else {
            out = op == OP_DIV ? a / b : a % b;
        }
        return true;
    case OP_SHL: out = static_cast<int32_t>(ua << (ub & 31)); return true;
    case OP_SHR: out = a >> (ub & 31); return true;
    case OP_NEG: out = static_cast<int32_t>(0u - ua); return true;
    case OP_COMPL: out = ~a; return true;
    default: return false;
    }
}

bool foldUnsigned(const ExprNode *n, uint32_t a, uint32_t b, int32_t &out) {
    switch (n->op) {
    case OP_LT: out = a < b; return true;
    case OP_LE: out = a <= b; return true;
    case OP_GT: out = a > b; return true;
    case OP_GE: out = a >= b; return true;
    case OP_DIV:
    case OP_MOD:
        if (b == 0) {
            alert_report_once(kMsgDivZero);
            out = static_cast<int32_t>(a);
        } else {
            out = static_cast<int32_t>(n->op == OP_DIV ? a / b : a % b);
        }
        return true;
    case OP_SHR: {
        uint32_t count = b & 31;
        uint32_t size = typeSize(n->left->type);
        uint32_t bits = size >= 1 && size <= 3 ? size * 8 : 32;
        uint32_t value = bits < 32 ? a & ((1u << bits) - 1) : a;
        bool top = (value >> (bits - 1)) & 1;
        if (typeArith(n->type) != AC_UNSIGNED && count != 0 && top) {
            // Into a signed result the top bit of the operand's size fills in.
            uint32_t shifted = value >> count;
            uint32_t fill = bits < 32 ? ((1u << bits) - 1) & ~(((1u << bits) - 1) >> count) : ~(~0u >> count);
            out = static_cast<int32_t>(shifted | fill);
        } else {
            out = static_cast<int32_t>(value >> count);
        }
        return true;
    }
    default:
        return foldSigned(n->op, static_cast<int32_t>(a), static_cast<int32_t>(b), out);
    }
}

int32_t truncToInt(double d) {
    if (std::isnan(d)) return 0;
    double t = std::trunc(d);
    if (t >= 4294967295.0) return -1;
    if (t <= -2147483648.0) return INT32_MIN;
    if (t > 2147483647.0) return static_cast<int32_t>(static_cast<uint32_t>(t));
    return static_cast<int32_t>(t);
}

bool narrowingSafe(ExprNode *y, uint32_t b) {
    switch (y->op) {
    case OP_LAND:
    case OP_LOR:
    case OP_CONST:
    case OP_SIZEOF:
    case OP_SIZEOF_TYPE:
        return true;
    default:
        break;
    }
    TypeNode *t = y->type;
    TypeNode *u = typeUnqual(t);
    while (u != nullptr && u->kind == TK_ARRAY) {
        u = typeUnqual(u->inner);
    }
    uint32_t s = typeSize(u);
    if (b == 0 || s == 0 || s < b) {
        return false;
    }
    if (y->op == OP_ADDR || y->op == OP_DEREF || y->op == OP_BITFIELD || y->op == OP_ID) {
        return true;
    }
    return y->op == OP_CALL && s == b;
}

// A value known to lie in 0..255: an unsigned field of at most 8 bits, or
// an unsigned byte widened.
bool zeroExtendedByte(const ExprNode *n) {
    if (n == nullptr) return false;
    if (n->op == OP_BITFIELD)
        return n->bitfield != nullptr && n->bitfield->bitWidth <= 8 && typeArith(n->bitfield->type) == AC_UNSIGNED;
    return n->op == OP_CONV && n->left != nullptr && typeSize(n->left->type) == 1 &&
           typeArith(n->left->type) == AC_UNSIGNED;
}

void warnNarrowing(ExprNode *x, uint32_t b) {
    TypeNode *u = typeUnqual(x->type);
    if (b < typeSize(x->type) && x->op != OP_SIZEOF && !libraryCode() && u != typeNamed("ux") &&
        u != typeNamed("x")) {
        alert_report_once(kMsgNarrowing);
    }
}

}  // namespace

ExprNode *foldConvert(ExprNode *c) {
    ExprNode *x = c->left;
    ExprNode *t = c->right;
    if (x == nullptr || t == nullptr) return c;
    TypeNode *T = t->type;
    uint32_t b = typeSize(T);
    uint8_t tc = typeArith(T);
    if (tc == AC_FLOAT && x->op == OP_CONST) {
        bool asUnsigned = typeSize(x->type) == 4 && typeArith(x->type) == AC_UNSIGNED;
        c->op = OP_FCONST;
        c->fvalue = floatRound(
            asUnsigned ? static_cast<double>(static_cast<uint32_t>(x->value)) : static_cast<double>(x->value), b);
        c->type = T;
        c->height = 1;
        freeNode(x);
        freeNode(t);
        c->left = c->right = nullptr;
        return c;
    }
    if (x->op == OP_FCONST) {
        if (tc != AC_FLOAT) {
            c->op = OP_CONST;
            c->value = fitValue(truncToInt(x->fvalue), T);
        } else {
            c->op = OP_FCONST;
            c->fvalue = floatRound(x->fvalue, b);
        }
        c->type = T;
        c->height = 1;
        freeNode(x);
        freeNode(t);
        c->left = c->right = nullptr;
        return c;
    }
    if (x->op == OP_CONST && (tc == AC_BIT || tc == AC_SIGNED || tc == AC_UNSIGNED)) {
        if (tc == AC_BIT) {
            x->value &= 1;
            x->type = T;
        } else {
            fitConstant(x, T);
        }
        if (x->targets == nullptr) x->targets = t->targets;
        freeNode(t);
        dropNode(c);
        return x;
    }
    // The last value of a sequence.
    ExprNode *y = x;
    while (y->op == OP_SEQ && y->right != nullptr) {
        y = y->right;
    }
    if ((narrowingSafe(y, b) || (x->op == OP_REG && typeSize(x->type) == b)) && tc != AC_FLOAT &&
        !isFloat(x->type) && tc != AC_NONE) {
        warnNarrowing(x, b);
        uint32_t quals = typeQualBits(x->type);
        TypeNode *nt = quals != 0 ? typeQualify(T, quals) : T;
        for (ExprNode *s = x; s != nullptr; s = s->op == OP_SEQ ? s->right : nullptr) {
            s->type = nt;
            if (s->op != OP_SEQ) break;
        }
        freeNode(t);
        dropNode(c);
        return x;
    }
    bool xPtr = typeIsPointer(x->type);
    bool tPtr = typeIsPointer(T);
    if (typesEqual(typeUnqual(T), typeUnqual(x->type)) ||
        (xPtr && tPtr && typeSize(x->type) == b) ||
        (!xPtr && !tPtr && typeSize(x->type) == b && typeArith(x->type) == tc && tc != AC_NONE)) {
        freeNode(t);
        dropNode(c);
        return x;
    }
    // The address of an object widened to a larger pointer is that address
    // at the larger size: a one-byte pointer leaves out the bank bits that
    // the larger one holds.
    bool offsetAddr = x->op == OP_ADD && x->left != nullptr && x->left->op == OP_ADDR && x->right != nullptr &&
                      x->right->op == OP_CONST;
    if (xPtr && tPtr && (x->op == OP_ADDR || offsetAddr) && typeSize(x->type) < b && isConstAddr(x)) {
        x->type = T;
        if (offsetAddr) x->left->type = T;
        freeNode(t);
        dropNode(c);
        return x;
    }
    // Any other one-byte data pointer widened to two bytes: the high byte
    // is that of its targets' banks (a zero would point into the first bank
    // pair whatever the pointer reached).
    if (gen.pointGraphCompleted && xPtr && tPtr && typeSize(x->type) == 1 && b == 2 && !pointsToFunction(x->type) &&
        !pointsToFunction(T)) {
        c->left = nullptr;
        freeNode(t);
        dropNode(c);
        return resizePointerValue(x, T);
    }
    uint32_t xs = typeSize(x->type);
    switch (x->op) {
    case OP_SEQ: {
        ExprNode *r = x->right;
        x->right = nullptr;
        ExprNode *l = x->left;
        x->left = nullptr;
        freeNode(x);
        c->left = r;
        c->type = T;
        dropNode(c);
        ExprNode *conv = newOpNode(OP_CONV, r, t);
        return newOpNode(OP_SEQ, l, conv);
    }
    case OP_SHL:
        // The low bits of a left shift are the shift of the low bits, but a
        // constant count of the narrow width or more leaves none of them:
        // the wide shift stays (its low bits are 0). A count made of
        // constants is worked out first: left for later, it would turn into
        // a count too large for the narrow shift, which then drops it.
        if (x->right != nullptr && x->right->op != OP_CONST) x->right = foldTree(x->right);
        if (x->right != nullptr && x->right->op == OP_CONST && static_cast<uint32_t>(x->right->value) >= 8 * b) {
            return c;
        }
        if (xs >= b && tc != AC_FLOAT) {
            ExprNode *l = x->left;
            ExprNode *r = x->right;
            dropNode(x);
            dropNode(c);
            return newOpNode(OP_SHL, newOpNode(OP_CONV, l, t), r);
        }
        break;
    case OP_SHR:
        // The low byte of a promoted unsigned byte shifted right by a
        // constant is that byte shifted right.
        if (b == 1 && xs > b && tc == AC_UNSIGNED && x->right != nullptr && x->right->op == OP_CONST &&
            zeroExtendedByte(x->left)) {
            ExprNode *l = x->left;
            ExprNode *r = x->right;
            dropNode(x);
            dropNode(c);
            return newOpNode(OP_SHR, newOpNode(OP_CONV, l, t), r);
        }
        break;
    default:
        break;
    }
    if (x->op == OP_CONV && x->left != nullptr && !xPtr && tc != AC_FLOAT && !isFloat(x->type)) {
        ExprNode *z = x->left;
        uint8_t zc = typeArith(z->type);
        if ((zc == AC_UNSIGNED || zc == AC_BIT) && typeSize(z->type) < xs) {
            freeNode(x->right);
            dropNode(x);
            c->left = z;
            gen.treeChanged = true;
            return c;
        }
    }
    if (xs < b || tc == AC_FLOAT || isFloat(x->type)) {
        return c;
    }
    warnNarrowing(x, b);
    if (ic_op_arity(static_cast<int>(x->op)) == OPP_LEAF) {
        return c;
    }
    if (tPtr && b != typeSize(typeNamed("x"))) {
        return c;
    }
    if (x->op == OP_CONV && x->left != nullptr) {
        ExprNode *z = x->left;
        uint32_t zs = typeSize(z->type);
        bool sameClass = typeArith(z->type) == tc && typeArith(x->type) == tc;
        if ((zs < b || isFloat(z->type)) && !sameClass) {
            return c;
        }
        freeNode(x->right);
        dropNode(x);
        c->left = z;
        gen.treeChanged = true;
        return c;
    }
    uint32_t p = ic_op_props(static_cast<int>(x->op));
    if ((p & OPP_LOW_BITS) && !(p & OPP_SIDE_EFFECT)) {
        bool binary = (p & OPP_ARITY) == OPP_BINARY;
        if (binary && typeSize(x->right->type) < b && !(p & OPP_SHIFT)) {
            return c;
        }
        ExprNode *l = x->left;
        ExprNode *r = binary ? x->right : nullptr;
        uint32_t op = x->op;
        dropNode(x);
        dropNode(c);
        // The operands are cut to the narrower type by design: a constant
        // among them is no out-of-range constant of the program (flag 0x40).
        if (l->op == OP_CONST) l->flags |= 0x40;
        l = convertNode(l, t);
        if (l->op == OP_CONV) l = foldConvert(l);
        if (r != nullptr && !xPtr && !(p & OPP_SHIFT)) {
            if (r->op == OP_CONST) r->flags |= 0x40;
            r = convertNode(r, t);
            if (r->op == OP_CONV) r = foldConvert(r);
        }
        bool saved = gen.treeChanged;
        freeNode(t);
        gen.treeChanged = saved;
        gen.treeChanged = true;
        return newOpNode(op, l, r);
    }
    return c;
}

ExprNode *foldNode(void *, ExprNode *n, bool, bool, bool) {
    if (n->op == OP_CONV && n->left != nullptr && n->right != nullptr && !typeIsPointer(n->type) &&
        !typeIsPointer(n->left->type)) {
        n = foldConvert(n);
    }
    if (n->op == OP_ADD && n->right != nullptr && n->right->op == OP_NEG) {
        ExprNode *neg = n->right;
        n->right = neg->left;
        dropNode(neg);
        n->op = OP_SUB;
        gen.treeChanged = true;
    } else if (n->op == OP_ADD && n->left != nullptr && n->left->op == OP_NEG && !typeIsPointer(n->type)) {
        ExprNode *neg = n->left;
        n->left = n->right;
        n->right = neg->left;
        dropNode(neg);
        n->op = OP_SUB;
        gen.treeChanged = true;
    }
    if (n->op == OP_CONV && n->left != nullptr && n->left->op == OP_FCONST && isFloat(n->type)) {
        ExprNode *k = n->left;
        k->type = n->type;
        k->fvalue = floatRound(k->fvalue, typeSize(n->type));
        freeNode(n->right);
        dropNode(n);
        return k;
    }
    noteConstCompare(n);
    uint32_t ar = ic_op_arity(static_cast<int>(n->op));
    if (ar == OPP_LEAF || ar == OPP_STRUCTURAL || n->left == nullptr) {
        return n;
    }
    ExprNode *l = n->left;
    ExprNode *r = ar == OPP_BINARY ? n->right : nullptr;
    auto isK = [](const ExprNode *k) { return k != nullptr && (k->op == OP_CONST || k->op == OP_FCONST); };
    if (!isK(l) || (ar == OPP_BINARY && !isK(r))) {
        return n;
    }
    if (n->op == OP_CONV || n->op == OP_SEQ || n->op == OP_COMMA || n->op == OP_COLON) {
        return n;
    }
    uint8_t cls = typeArith(l->type);
    if (isComparison(n->op) && gen.warnLevel < 0 && !(n->flags & 0x40)) {
        gen.pendingWarning = kMsgConstCompare;
    }
    if (cls == AC_FLOAT || l->op == OP_FCONST || (r != nullptr && r->op == OP_FCONST)) {
        if (l->op != OP_FCONST || (r != nullptr && r->op != OP_FCONST)) {
            return n;
        }
        long double a = l->fvalue;
        long double b = r != nullptr ? r->fvalue : 0;
        int32_t truth = -1;
        switch (n->op) {
        case OP_NE: truth = !(a == b); break;
        case OP_EQ: truth = a == b; break;
        case OP_LT: truth = a < b; break;
        case OP_LE: truth = a <= b; break;
        case OP_GT: truth = a > b; break;
        case OP_GE: truth = a >= b; break;
        default: break;
        }
        if (truth >= 0) {
            freeTree(l);
            freeTree(r);
            n->left = n->right = nullptr;
            n->op = OP_CONST;
            n->value = fitValue(truth, n->type);
            n->height = 0;
            gen.treeChanged = true;
            return n;
        }
        switch (n->op) {
        case OP_MUL: l->fvalue = static_cast<double>(a * b); break;
        case OP_ADD: l->fvalue = static_cast<double>(a + b); break;
        case OP_SUB: l->fvalue = static_cast<double>(a - b); break;
        case OP_DIV:
            if (b == 0) {
                alert_report_once(kMsgDivZero);
            } else {
                l->fvalue = static_cast<double>(a / b);
            }
            break;
        case OP_NEG: l->fvalue = -l->fvalue; break;
        default: return n;
        }
        // The result as the target computes it: in the format of its type.
        l->fvalue = floatRound(l->fvalue, typeSize(n->type));
    } else {
        int32_t out = 0;
        bool done = false;
        if (cls == AC_UNSIGNED) {
            done = foldUnsigned(n, static_cast<uint32_t>(l->value), r != nullptr ? static_cast<uint32_t>(r->value) : 0,
                                out);
        } else if (cls == AC_SIGNED || cls == AC_BIT) {
            done = foldSigned(n->op, l->value, r != nullptr ? r->value : 0, out);
        }
        if (!done) {
            return n;
        }
        // Unsigned arithmetic of int size and wider wraps around by
        // definition: its result reduced to the type is no constant cut to
        // fit. (Byte arithmetic is the simplifier's narrowing of an int
        // operation, whose result is cut where it is stored.)
        if (cls == AC_UNSIGNED && !typeIsPointer(n->type) && typeArith(n->type) == AC_UNSIGNED &&
            typeSize(n->type) >= 2) {
            out = fitValue(out, n->type);
        }
        l->value = out;
    }
    // A value the optimiser put in place of a variable (flag 0x40) is no
    // constant of the program's own: its results wrap without a message.
    if (r != nullptr && (r->flags & 0x40)) l->flags |= 0x40;
    if (r != nullptr) {
        bool rPtr = typeIsPointer(r->type);
        bool lPtr = typeIsPointer(l->type);
        if (rPtr && !lPtr) {
            l->type = r->type;
        } else if (lPtr && !rPtr) {
            // The pointer keeps its type.
        } else if (!isFloat(n->type)) {
            fitConstant(l, n->type);
        } else {
            l->type = n->type;
        }
        freeTree(r);
    } else if (!isFloat(n->type)) {
        fitConstant(l, n->type);
    } else {
        l->type = n->type;
    }
    if (l->targets == nullptr) l->targets = n->targets;
    l->comment = l->comment != nullptr ? l->comment : n->comment;
    dropNode(n);
    return l;
}

ExprNode *foldTree(ExprNode *tree) { return walkTree(WALK_POST_RIGHT_FIRST, nullptr, tree, foldNode, false, false, true); }
