// The main simplifier: the order of the rule groups, the rules that apply
// to many operators, operand order, the statement operators and the common
// endings of the operator rules.
#include "simprules.h"
#include <utility>

#include "alert.h"
#include "asmwriter.h"
#include "datadef.h"
#include "exprnode.h"
#include "funcsyms.h"
#include "genmar.h"
#include "icode.h"
#include "opnode.h"
#include "pointers.h"
#include "predicates.h"
#include "regions.h"
#include "simplify.h"
#include "symtypes.h"
#include "targetmem.h"
#include "treewalk.h"

namespace simp {

uint32_t typeMask(TypeNode *t) {
    uint32_t size = typeSize(t);
    if (size >= 4) return 0xffffffffu;
    if (size == 0) return typeArith(t) == AC_BIT ? 1u : 0u;
    return (1u << (8 * size)) - 1;
}

uint32_t nodeMask(const ExprNode *n) {
    if (n->op == OP_BITFIELD && n->bitfield != nullptr) {
        unsigned w = n->bitfield->bitWidth;
        return w > 31 ? 0xffffffffu : (1u << w) - 1;
    }
    return typeMask(n->type);
}

ExprNode *skipConv(ExprNode *n) {
    while (n != nullptr && n->op == OP_CONV) n = n->left;
    return n;
}

int powerOfTwo(const ExprNode *k) {
    if (k == nullptr || k->op != OP_CONST) return -1;
    uint32_t size = typeSize(k->type);
    uint32_t v = static_cast<uint32_t>(k->value);
    if (size >= 1 && size <= 3) v &= (1u << (8 * size)) - 1;
    if (v == 0 || (v & (v - 1)) != 0) return -1;
    int log = 0;
    while ((v >>= 1) != 0) ++log;
    return log;
}

ExprNode *identity(ExprNode *n) {
    ExprNode *k = n->right;
    ExprNode *l = n->left;
    TypeNode *t = typeUnqual(n->type);
    dropNode(n);
    if (typeSize(l->type) == typeSize(t) && typeArith(l->type) == typeArith(t)) {
        freeNode(k);
        return l;
    }
    k->op = OP_TYPE;
    k->type = t;
    ExprNode *answer = convertNode(l, k);
    freeNode(k);
    gen.treeChanged = true;
    return answer;
}

}  // namespace simp

using namespace simp;

namespace {

constexpr unsigned kMsgShiftRange = 753;

}  // namespace

namespace simp {

// Costlier operands get a higher class; constants have 0.
int operandClass(const ExprNode *n) {
    const ExprNode *s = skipConv(const_cast<ExprNode *>(n));
    if (s->op == OP_CONST || s->op == OP_FCONST) return 0;
    if (isConstAddr(s)) return 1;
    if (s->op == OP_ID || s->op == OP_REG) return 2;
    return 3;
}

ExprNode *reassocNode(ExprNode *n) {
    ExprNode *l = n->left;
    ExprNode *r = n->right;
    if (typeSize(l->type) == typeSize(r->type) && !typeIsPointer(l->type)) {
        if (typeIsPointer(r->type) || operandClass(l) < operandClass(r)) {
            n->left = r;
            n->right = l;
            gen.treeChanged = true;
            l = n->left;
            r = n->right;
        }
    }
    uint32_t p = ic_op_props(static_cast<int>(n->op));
    if (!(p & OPP_ASSOCIATIVE) || l->op != n->op || typeArith(n->type) == AC_FLOAT) {
        return n;
    }
    // (a op c1) op c2 becomes a op (c1 op c2) when both are constants.
    if (r->op == OP_CONST && l->right != nullptr && l->right->op == OP_CONST) {
        ExprNode *c1 = l->right;
        n->left = c1;
        if (typeIsPointer(r->type)) {
            l->type = r->type;
        } else {
            n->type = c1->type;
        }
        l->right = foldNode(nullptr, n, false, false, true);
        gen.treeChanged = true;
        return l;
    }
    if (typeSize(l->type) != typeSize(n->type) || typeArith(l->type) != typeArith(n->type)) return n;
    // ((&x + b) + c) is &x + (b + c): the address stays outside.
    if (n->op == OP_ADD && l->left->op == OP_ADDR && isConstAddr(r) && l->right != nullptr &&
        !typeIsPointer(l->right->type) && !typeIsPointer(r->type)) {
        ExprNode *b = l->right;
        l->right = newOpNode(OP_ADD, b, convertTo(r, b->type));
        l->right->type = b->type;
        dropNode(n);
        gen.treeChanged = true;
        return l;
    }
    if (isConstAddr(l->left)) return n;
    // Within a chain of one operator the costlier operands sink to the
    // bottom left.
    if (l->right != nullptr && operandClass(r) > operandClass(l->right) && nodeEffects(r) == 0 &&
        nodeEffects(l->right) == 0 && typeSize(r->type) == typeSize(l->right->type)) {
        n->right = l->right;
        l->right = r;
        gen.treeChanged = true;
        n->left = reassocNode(l);
    }
    return n;
}

}  // namespace simp

namespace {

// ---- narrowing ----

bool isIntegerValue(TypeNode *t) {
    uint8_t c = typeArith(t);
    return (c == AC_SIGNED || c == AC_UNSIGNED) && !typeIsPointer(t) && typeSize(t) != 0;
}

// The value x when n is a conversion that widens an integer x; else nullptr.
ExprNode *widened(ExprNode *n) {
    if (n == nullptr || n->op != OP_CONV || n->left == nullptr) return nullptr;
    ExprNode *x = n->left;
    if (!isIntegerValue(x->type) || !isIntegerValue(n->type) || typeSize(x->type) >= typeSize(n->type)) return nullptr;
    return x;
}

// The value x when n widens an unsigned x (its high bits are zero).
ExprNode *zeroExtended(ExprNode *n) {
    ExprNode *x = widened(n);
    return x != nullptr && typeArith(x->type) == AC_UNSIGNED ? x : nullptr;
}

bool constFits(const ExprNode *k, TypeNode *t) {
    if (k == nullptr || k->op != OP_CONST) return false;
    int64_t v = k->value;
    if (typeArith(k->type) == AC_UNSIGNED && typeSize(k->type) >= 4) v = static_cast<uint32_t>(k->value);
    uint32_t size = typeSize(t);
    if (size >= 4) return typeArith(t) == AC_SIGNED ? v <= INT32_MAX : v >= 0;
    int64_t mask = (int64_t{1} << (8 * size)) - 1;
    if (typeArith(t) == AC_UNSIGNED) return v >= 0 && v <= mask;
    return v >= -(mask >> 1) - 1 && v <= (mask >> 1);
}

// The operation done in the narrow type w on its operands cut to w, and
// the result widened back to the node's type.
// An operand cut to w: a widened value no wider than w is taken from
// under its conversion.
ExprNode *cutTo(ExprNode *x, TypeNode *w) {
    ExprNode *in = widened(x);
    if (in != nullptr && typeSize(in->type) <= typeSize(w)) {
        freeNode(x->right);
        dropNode(x);
        return convertTo(in, w);
    }
    return convertTo(x, w);
}

ExprNode *narrowTo(ExprNode *n, TypeNode *w) {
    TypeNode *t = n->type;
    bool shift = (ic_op_props(static_cast<int>(n->op)) & OPP_SHIFT) != 0;
    n->left = cutTo(n->left, w);
    if (!shift) n->right = cutTo(n->right, w);
    n->type = w;
    gen.treeChanged = true;
    return convertTo(n, t);
}

// Operators whose result in a narrow type, widened, is the result in the
// wide type when the operands are narrow values widened: the bitwise ones,
// and (for unsigned values) division, remainder and the right shift.
ExprNode *narrowRules(ExprNode *n) {
    uint32_t p = ic_op_props(static_cast<int>(n->op));
    if ((p & OPP_ARITY) != OPP_BINARY || !isIntegerValue(n->type)) return n;
    // x /= (T)y and x %= (T)y of a y of x's class no wider than x: the
    // divisor in x's type.
    if ((n->op == OP_ASG_DIV || n->op == OP_ASG_MOD) && n->right->op == OP_CONV && n->right->left != nullptr &&
        isIntegerValue(n->right->left->type) && isIntegerValue(n->right->type)) {
        ExprNode *c = n->right;
        ExprNode *y = c->left;
        if (typeSize(n->type) >= typeSize(y->type) && typeSize(n->type) < typeSize(c->type) &&
            typeArith(y->type) == typeArith(n->type)) {
            freeNode(c->right);
            dropNode(c);
            n->right = convertTo(y, typeUnqual(n->type));
            gen.treeChanged = true;
            return n;
        }
    }
    // (T)(z >> s) & c, the conversion narrowing, c within the bits the
    // shift leaves in T: the shift is done on z cut to T.
    if (n->op == OP_AND && n->right->op == OP_CONST && n->left->op == OP_CONV && n->left->left != nullptr &&
        n->left->left->op == OP_SHR && n->left->left->right->op == OP_CONST && isIntegerValue(n->left->type) &&
        isIntegerValue(n->left->left->type) && typeSize(n->left->type) < typeSize(n->left->left->type) &&
        typeSize(n->left->type) == typeSize(n->type)) {
        ExprNode *conv = n->left;
        ExprNode *shr = conv->left;
        uint32_t bits = 8 * typeSize(n->type);
        int32_t sh = shr->right->value;
        uint32_t c = static_cast<uint32_t>(n->right->value) & typeMask(n->type);
        if (sh >= 0 && static_cast<uint32_t>(sh) < bits && c < (1u << (bits - static_cast<uint32_t>(sh)))) {
            TypeNode *t = typeUnqual(conv->type);
            ExprNode *z = shr->left;
            ExprNode *count = shr->right;
            freeNode(conv->right);
            dropNode(conv);
            dropNode(shr);
            ExprNode *cut = newOpNode(OP_SHR, convertTo(z, t), count);
            cut->type = t;
            n->left = cut;
            gen.treeChanged = true;
            return n;
        }
    }
    // Nested shifts of one kind by constants: one shift by the sum, while
    // the sum stays inside the type.
    if ((p & OPP_SHIFT) && n->op != OP_ASG_SHL && n->op != OP_ASG_SHR && n->left->op == n->op &&
        n->right->op == OP_CONST && n->left->right->op == OP_CONST &&
        typeArith(n->type) == typeArith(n->left->type) && typeSize(n->type) == typeSize(n->left->type)) {
        int64_t sum = int64_t{n->right->value} + n->left->right->value;
        if (n->right->value >= 0 && n->left->right->value >= 0 && sum < 8 * int64_t{typeSize(n->type)}) {
            ExprNode *inner = n->left;
            n->left = inner->left;
            n->right->value = static_cast<int32_t>(sum);
            freeNode(inner->right);
            dropNode(inner);
            gen.treeChanged = true;
            return n;
        }
    }
    // The product of two bytes widened by zeros fits 16 bits.
    if (n->op == OP_MUL && typeArith(n->type) == AC_UNSIGNED && typeSize(n->type) >= 3) {
        ExprNode *a = zeroExtended(n->left);
        ExprNode *b = zeroExtended(n->right);
        if (a != nullptr && b != nullptr && typeSize(a->type) < 2 && typeSize(b->type) < 2) {
            return narrowTo(n, basicTypeFor(2, AC_UNSIGNED));
        }
    }
    if (!(p & OPP_ZERO_HIGH) || (p & OPP_SIDE_EFFECT) || nodeEffects(n->right) != 0) return n;
    bool shift = (p & OPP_SHIFT) != 0;
    bool isSigned = typeArith(n->type) == AC_SIGNED;
    bool division = n->op == OP_DIV || n->op == OP_MOD;
    // A shift narrows only by a constant count inside the narrow type.
    auto countFits = [&](TypeNode *w) {
        return n->right->op == OP_CONST && n->right->value >= 0 &&
               static_cast<uint32_t>(n->right->value) < 8 * typeSize(w);
    };
    // Two narrow values of one class widened (signed division and
    // remainder stay wide: -128 / -1 does not fit a signed char).
    ExprNode *a = widened(n->left);
    ExprNode *b = shift ? a : widened(n->right);
    if (a != nullptr && b != nullptr && typeArith(a->type) == typeArith(b->type) &&
        !(division && typeArith(a->type) == AC_SIGNED) &&
        !(shift && typeArith(a->type) == AC_SIGNED && !isSigned)) {
        TypeNode *w = typeUnqual(typeSize(b->type) > typeSize(a->type) ? b->type : a->type);
        if (!shift || countFits(w)) return narrowTo(n, w);
    }
    // "&" of a value widened by zeros, or of a widened value and a constant
    // in its range.
    if (n->op == OP_AND && a != nullptr &&
        (typeArith(a->type) == AC_UNSIGNED || constFits(n->right, a->type))) {
        return narrowTo(n, typeUnqual(a->type));
    }
    // A value widened by zeros with a constant in its range, or with a
    // narrower value widened by zeros.
    ExprNode *z = zeroExtended(n->left);
    if (z != nullptr && (n->right->op == OP_CONST || shift) && !(division && n->right->op != OP_CONST)) {
        TypeNode *w = basicTypeFor(typeSize(z->type), AC_UNSIGNED);
        if (shift ? countFits(w) : constFits(n->right, w) && n->right->value != 0) return narrowTo(n, w);
    }
    if (z != nullptr && !shift) {
        ExprNode *y = zeroExtended(n->right);
        if (y != nullptr && typeSize(y->type) <= typeSize(z->type)) {
            return narrowTo(n, basicTypeFor(typeSize(z->type), AC_UNSIGNED));
        }
    }
    return n;
}

// A value that is not used and has effects, in the place `x` (the right
// operand of a sequence whose own value is not used): a conversion or an
// operator of one operand over it is dropped, an operator of two made a
// sequence of its operands, and the parts of a sequence that have no
// effects are dropped, down through the sequences. Volatile reads, stores
// and the operators that work out only some of their operands (&&, ||, ?:)
// stay as they are. Returns whether it changed anything.
bool takeApartUnused(ExprNode *&x) {
    bool changed = false;
    while (x != nullptr && nodeEffects(x) != 0) {
        const uint32_t p = ic_op_props(static_cast<int>(x->op));
        if ((p & OPP_SIDE_EFFECT) || (typeQualBits(x->type) & 0x2) || (nodeEffects(x) & 2) || x->left == nullptr ||
            x->op == OP_LABEL || x->op == OP_ASM || (p & OPP_WALK_FLAG))
            break;
        const uint32_t ar = p & OPP_ARITY;
        if (x->op == OP_CONV && x->right != nullptr && x->right->op == OP_TYPE) {
            ExprNode *c = x;
            x = c->left;
            freeTree(c->right);
            dropNode(c);
            changed = true;
            continue;
        }
        if (ar == OPP_UNARY) {
            ExprNode *u = x;
            x = u->left;
            dropNode(u);
            changed = true;
            continue;
        }
        if (ar != OPP_BINARY || x->right == nullptr) break;
        if (!(p & OPP_SEQUENCE)) {
            x->op = OP_SEQ;
            changed = true;
        } else if (x->op != OP_SEQ) {
            break;
        }
        if (nodeEffects(x->left) == 0) {
            ExprNode *s = x;
            x = s->right;
            freeTree(s->left);
            dropNode(s);
            changed = true;
            continue;
        }
        if (nodeEffects(x->right) == 0) {
            ExprNode *s = x;
            x = s->left;
            freeTree(s->right);
            dropNode(s);
            changed = true;
            continue;
        }
        changed |= takeApartUnused(x->left);
        changed |= takeApartUnused(x->right);
        break;
    }
    return changed;
}

// A statement's parts whose values are not used: keeps only what has
// effects.
ExprNode *sequenceRules(ExprNode *n) {
    for (;;) {
        ExprNode *l = n->left;
        if (l == nullptr) break;
        uint32_t p = ic_op_props(static_cast<int>(l->op));
        // A conversion of a value kept for its effects alone (the volatile
        // read left of "(unsigned)(0x10000UL * vb)" once the product folds
        // to 0) is read as it stands: no rule reads it converted for
        // nothing.
        if (l->op == OP_CONV && l->left != nullptr && l->right != nullptr && l->right->op == OP_TYPE &&
            nodeEffects(l->left) != 0) {
            n->left = l->left;
            freeTree(l->right);
            dropNode(l);
            gen.treeChanged = true;
            continue;
        }
        if ((p & OPP_SIDE_EFFECT) || (typeQualBits(l->type) & 0x2) || nodeEffects(l) & 2) break;
        uint32_t ar = p & OPP_ARITY;
        if (l->op == OP_LABEL || l->op == OP_ASM) break;
        if (ar == OPP_UNARY) {
            n->left = l->left;
            dropNode(l);
            gen.treeChanged = true;
            continue;
        }
        if (ar == OPP_BINARY) {
            ExprNode *bl = l->left;
            ExprNode *br = l->right;
            uint32_t bla = ic_op_arity(static_cast<int>(bl->op));
            uint32_t bra = ic_op_arity(static_cast<int>(br->op));
            if (bla == OPP_LEAF) {
                freeNode(bl);
                n->left = br;
                dropNode(l);
                continue;
            }
            if (bra == OPP_LEAF) {
                freeNode(br);
                n->left = bl;
                dropNode(l);
                continue;
            }
            if (!(p & OPP_SEQUENCE)) {
                l->op = OP_SEQ;
                gen.treeChanged = true;
                break;
            }
            if (nodeEffects(br) != 0) {
                // The value of a sequence left of another is not used
                // either ("(f() + g()) & 0" left "f(), (int)g()"): it is
                // taken apart as the left operand itself is.
                if (l->op == OP_SEQ && takeApartUnused(l->right)) {
                    gen.treeChanged = true;
                    continue;
                }
                break;
            }
            freeTree(br);
            n->left = bl;
            dropNode(l);
            continue;
        }
        if (ar == OPP_LEAF) {
            ExprNode *r = n->right;
            freeNode(l);
            dropNode(n);
            n = r;
            if (n->op == OP_SEQ || n->op == OP_CALLSEQ) continue;
            return n;
        }
        break;
    }
    if ((n->op == OP_SEQ || n->op == OP_CALLSEQ) && n->left != nullptr) {
        if (n->left->op == OP_POSTINC) {
            n->left->op = OP_ASG_ADD;
            gen.treeChanged = true;
        } else if (n->left->op == OP_POSTDEC) {
            n->left->op = OP_ASG_SUB;
            gen.treeChanged = true;
        }
    }
    return n;
}

// The address node of &x or &x + k, or null.
const ExprNode *addressOf(const ExprNode *n) {
    const ExprNode *a = n->op == OP_ADD && n->right != nullptr && n->right->op == OP_CONST ? n->left : n;
    return a->op == OP_ADDR && a->left != nullptr ? a : nullptr;
}

// The pointer type of an operand of a pointer difference: its own type, or
// for a pointer variable or an address that an earlier simplification read
// as an integer of its size (a conversion to the difference's type folded
// into it), the pointer type it stands for (an address in the size its
// object asks for); else null.
TypeNode *differencePointerType(const ExprNode *n) {
    if (typeIsPointer(n->type)) return n->type;
    uint32_t size = typeSize(n->type);
    if (size == 0 || typeArith(n->type) == AC_FLOAT) return nullptr;
    if (n->op == OP_ID && n->sym != nullptr && typeIsPointer(n->sym->type) && typeSize(n->sym->type) == size)
        return n->sym->type;
    const ExprNode *a = addressOf(n);
    if (a == nullptr) return nullptr;
    TypeNode *t = typeCopy(typeDerive(a->left->type, TK_POINTER));
    TypeNode *p = typeUnqual(t);
    if (p == nullptr || p->kind != TK_POINTER) return nullptr;
    p->size = size;
    t = typeWithPointerSize(t, static_cast<PointerInfo *>(a->targets));
    return typeSize(t) >= 1 && typeSize(t) <= 2 ? t : nullptr;
}

// A pointer or address in a difference retyped as a pointer of type t (the
// address is a link-time constant, written in either size).
void retypePointerOperand(ExprNode *x, TypeNode *t) {
    x->type = t;
    if (x->op == OP_ADD && addressOf(x) != nullptr) x->left->type = t;
}

// The difference of two pointers that a simplification left in two forms:
// an address read as an integer (its full address, not the form of the
// pointer it is measured against), an address sized with its object apart
// from the pointer, a one-byte pointer widened to the two-byte form, or a
// one-byte and a two-byte pointer. Both are taken in the one-byte form when
// the sizes differ: they point into one object, which a one-byte pointer
// reaches within 256 bytes, so the low bytes differ as the addresses do.
void sizePointerDifference(ExprNode *n) {
    if (typeIsPointer(n->type)) return;
    ExprNode **at[2] = {&n->left, &n->right};
    for (ExprNode **&p : at)
        while ((*p)->op == OP_CONV && (*p)->left != nullptr && !typeIsPointer((*p)->type)) p = &(*p)->left;
    ExprNode *x[2] = {*at[0], *at[1]};
    TypeNode *t[2] = {differencePointerType(x[0]), differencePointerType(x[1])};
    // At least one is a pointer (a pointer variable read as an integer too).
    if (t[0] == nullptr || t[1] == nullptr || (addressOf(x[0]) != nullptr && addressOf(x[1]) != nullptr)) return;
    bool changed = false;
    // An address read as an integer of another size than its pointer's.
    for (int k = 0; k < 2; ++k) {
        if (!typeIsPointer(x[k]->type) && addressOf(x[k]) != nullptr && typeSize(x[k]->type) != typeSize(t[k])) {
            retypePointerOperand(x[k], t[k]);
            changed = true;
        }
    }
    uint32_t s0 = typeSize(t[0]), s1 = typeSize(t[1]);
    if (s0 != s1) {
        const int w = s0 > s1 ? 0 : 1;
        TypeNode *narrow = t[1 - w];
        // A narrow pointer into data memory: the object lies there, and the
        // wide one's low byte is its one-byte form even when that one may
        // also reach program memory (whose one-byte form counts from
        // elsewhere).
        uint32_t flags = 0;
        PredicateHooks &h = predicateHooks();
        bool narrowData =
            h.targetFlags != nullptr && h.targetFlags(x[1 - w], flags) && (flags & kPtrCode) == 0;
        ExprNode *v = x[w];
        if (!typeIsPointer(v->type)) retypePointerOperand(v, t[w]);
        if (addressOf(v) != nullptr) {
            TypeNode *sized = typeCopy(v->type);
            typeUnqual(sized)->size = typeSize(narrow);
            retypePointerOperand(v, sized);
        } else {
            flags = 0;
            bool wideCode = h.targetFlags != nullptr && h.targetFlags(v, flags) && (flags & kPtrCode) != 0;
            v = narrowData && wideCode ? convertTo(v, narrow) : resizePointerValue(v, narrow);
        }
        x[w] = v;
        changed = true;
    }
    if (!changed) return;
    // An operand that stood in the difference's size (its conversion
    // dropped) is widened again, as its partner is.
    for (int k = 0; k < 2; ++k) {
        if ((at[k] == &n->left || at[k] == &n->right) && typeSize(x[k]->type) != typeSize(n->type))
            x[k] = convertTo(x[k], typeUnqual(n->type));
        *at[k] = x[k];
    }
    gen.treeChanged = true;
}

ExprNode *operatorRules(ExprNode *n, bool valueUsed) {
    switch (n->op) {
    case OP_ASSIGN:
        return simplifyAssign(n, valueUsed);
    case OP_SUB:
        sizePointerDifference(n);
        return sumRules(n);
    case OP_ADD:
    case OP_MUL:
    case OP_DIV:
    case OP_MOD:
    case OP_PLUS:
    case OP_ASG_ADD:
    case OP_ASG_SUB:
    case OP_ASG_MUL:
    case OP_ASG_DIV:
    case OP_ASG_MOD:
        return sumRules(n);
    case OP_EQ:
    case OP_NE:
    case OP_LT:
    case OP_LE:
    case OP_GT:
    case OP_GE:
        // Pointers compared with an address: both in the pointer's size.
        sizeAddressAs(n->right, n->left);
        sizeAddressAs(n->left, n->right);
        // A pointer compared with the null constant: the constant takes the
        // pointer's size, nothing is widened.
        if (typeIsPointer(n->left->type) && typeIsPointer(n->right->type) &&
            typeSize(n->left->type) != typeSize(n->right->type)) {
            for (auto [k, p] : {std::pair{n->right, n->left}, std::pair{n->left, n->right}}) {
                if (k->op == OP_CONST && k->value == 0) {
                    k->type = p->type;
                    gen.treeChanged = true;
                    break;
                }
            }
        }
        // Pointers of two sizes (one that reaches only RAM, one that also
        // reaches program memory): both in the two-byte form.
        if (typeIsPointer(n->left->type) && typeIsPointer(n->right->type) && n->left->op != OP_ADDR &&
            n->right->op != OP_ADDR) {
            uint32_t ls = typeSize(n->left->type), rs = typeSize(n->right->type);
            if (ls == 1 && rs == 2) n->left = resizePointerValue(n->left, n->right->type);
            else if (ls == 2 && rs == 1) n->right = resizePointerValue(n->right, n->left->type);
        }
        return compareRules(n);
    case OP_LAND:
    case OP_LOR:
    case OP_NOT:
    case OP_COND:
        return compareRules(n);
    case OP_AND:
    case OP_OR:
    case OP_XOR:
    case OP_COMPL:
    case OP_SHL:
    case OP_SHR:
    case OP_ASG_AND:
    case OP_ASG_OR:
    case OP_ASG_XOR:
    case OP_ASG_SHL:
    case OP_ASG_SHR:
        return bitRules(n);
    case OP_SEQ:
    case OP_CALLSEQ:
        return sequenceRules(n);
    case OP_ARGS1:
    case OP_ARGS2:
    case OP_ARGS3:
    case OP_ARGS4:
        if (n->left != nullptr && n->left->op == OP_EMPTY) {
            ExprNode *e = n->left;
            dropNode(n);
            return e;
        }
        return n;
    case OP_SIZEOF: {
        TypeNode *b = typeBase(n->left->type);
        if (b != nullptr && b->kind == TK_BASIC) return foldSizeof(n);
        return n;
    }
    case OP_JUMP_IF:
    case OP_JUMP:
        if (n->left != nullptr && n->left->op == OP_SEQ) {
            ExprNode *s = n->left;
            n->left = s->right;
            s->right = n;
            gen.treeChanged = true;
            return s;
        }
        return n;
    case OP_RETURN: {
        ExprNode *c = n->left;
        if (c != nullptr && c->op == OP_CONV && c->left != nullptr && typeSize(c->type) == typeSize(c->left->type) &&
            typeArith(n->type) != AC_FLOAT && typeArith(c->type) != AC_FLOAT && !typeIsPointer(n->type) &&
            !typeIsPointer(c->type) && typeArith(c->left->type) != AC_FLOAT && !typeIsPointer(c->left->type) &&
            typeSize(c->type) != 0) {
            n->left = c->left;
            n->type = c->left->type;
            freeNode(c->right);
            dropNode(c);
            gen.treeChanged = true;
        }
        return n;
    }
    default:
        return n;
    }
}

// Whether bytes at a data address reach Qel12's btemp area, which an
// object there would overlap (message 1396).
bool inBtempArea(uint32_t address, uint32_t bytes) {
    const TargetModel &m = targetmodel();
    return m.family == kQel12 && m.btempSize != 0 && address < m.btempAddr + m.btempSize &&
           address + bytes > m.btempAddr;
}

// Whether a part of a call's argument, worked out ahead of the argument's
// store, may go ahead of the whole call: it calls nothing, loads no
// register and neither reads nor stores the callee's parameters (the steps
// of an argument worked out in its place, "p = a & b, p <<= 8", stay).
bool movesAheadOfCall(ExprNode *part, const Symbol *callee) {
    struct Look {
        const Symbol *callee;
        const Symbol *area;
    } look{callee, callee != nullptr ? funcParamSym(const_cast<Symbol *>(callee)) : nullptr};
    auto stays = [](ExprNode *x, void *c) {
        const auto &l = *static_cast<const Look *>(c);
        if (x->op == OP_CALL || x->op == OP_REG || x->op == OP_INAREG || x->op == OP_LABEL) return true;
        if (x->op != OP_ID || x->sym == nullptr) return false;
        if (x->sym == l.area) return true;
        return l.callee != nullptr && (x->sym == l.callee->paramArea || x->sym->owner == l.callee);
    };
    return findNode(part, &look, stays) == nullptr;
}

// A call whose argument became a sequence after the call was lowered
// ("p = (va[i], 0)" of p = va[i] * 0, its store then moved behind the
// read; also the first of the steps of an argument worked out in its
// place, "(va[i], p = 0), p += 6"): the effects that come first go ahead
// of the call, as the lowering puts those of an argument written with a
// comma. The arguments are worked out before the call in an order C
// leaves open, so working the part out first is one such order. Stores
// into a register ("--x, W = x", loaded after the stores into the
// parameter area) stay, but for reads of volatile objects that store
// nothing.
ExprNode *argumentEffectsAhead(ExprNode *n) {
    ExprNode *args = n->right;
    if (n->op != OP_CALL || args == nullptr || args->op != OP_CALLARGS || args->children == nullptr) return n;
    const Symbol *callee = args->callee != nullptr ? args->callee : n->callee;
    for (unsigned i = 0; i < vec_size(args->children); ++i) {
        auto *a = static_cast<ExprNode *>(vec_get(args->children, i));
        if (a == nullptr || a->op != OP_SEQ || a->left == nullptr || a->right == nullptr) continue;
        const ExprNode *store = a->right;
        while (store->op == OP_SEQ && store->right != nullptr) store = store->right;
        if ((store->op != OP_ASSIGN && ic_op_plain(static_cast<int>(store->op)) == OP_NONE) || store->left == nullptr)
            continue;
        const bool intoRegister = store->left->op == OP_REG;
        // The sequence whose left operand is worked out first.
        ExprNode *above = nullptr;
        ExprNode *seq = a;
        while (seq->left->op == OP_SEQ && seq->left->left != nullptr && seq->left->right != nullptr) {
            above = seq;
            seq = seq->left;
        }
        ExprNode *effects = seq->left;
        if (nodeEffects(effects) == 0 || !movesAheadOfCall(effects, callee)) continue;
        // Of an argument loaded into a register, only reads of volatile
        // objects that store nothing go ahead (what a value folded to a
        // constant keeps of them: "v, W = 0").
        if (intoRegister && (nodeEffects(effects) & 1) != 0) continue;
        if (above == nullptr) vec_set(args->children, seq->right, i);
        else above->left = seq->right;
        dropNode(seq);
        forgetEffects(n);
        ExprNode *s = newOpNode(OP_SEQ, effects, n);
        s->type = n->type;
        gen.treeChanged = true;
        return s;
    }
    return n;
}

}  // namespace

ExprNode *simplifyNode(void *ctx, ExprNode *n, bool, bool, bool valueUsed) {
    uint32_t p = ic_op_props(static_cast<int>(n->op));
    uint32_t ar = p & OPP_ARITY;
    if (ar == OPP_LEAF || ar == OPP_STRUCTURAL || n->left == nullptr) {
        return n;
    }
    // An object at a constant address in data memory: a compiler-made
    // absolute variable there, which the code rules reach directly.
    // Address 0 is the null pointer; a function there is called, not read;
    // a constant pointer to const may reach program memory; an address
    // outside every data region stays an indirection, and so does one in
    // Qel12's btemp area, where no object may be placed (a member of a
    // structure that a call through a never-set pointer gives lands there:
    // that result is read at address 0).
    if (n->op == OP_DEREF && n->left->op == OP_CONST && n->left->value != 0 && typeUnqual(n->type) != nullptr &&
        typeUnqual(n->type)->kind != TK_FUNCTION && typeSize(n->type) != 0 &&
        (typeQualBits(n->type) & kQualConst) == 0 &&
        !inBtempArea(static_cast<uint32_t>(n->left->value), typeSize(n->type))) {
        Symbol *s = newMadeSym();
        s->storage = 5;
        s->flags |= SF_ABSOLUTE;
        s->address = static_cast<uint32_t>(n->left->value);
        s->type = n->type;
        setVarRegion(s);
        if (s->region == nullptr || s->region != regiontables().data) {
            ExprNode *id = newIdNode(s);
            id->type = n->type;
            id->srcFile = n->srcFile;
            id->srcLine = n->srcLine;
            freeTree(n);
            gen.treeChanged = true;
            return id;
        }
    }
    // An element read or written through a one-byte address of a data
    // object plus a byte offset in a sum typed two bytes (an array member of
    // a local structure indexed by a variable: the member's address took the
    // size of the structure's own, the index arithmetic the default): the
    // sum takes the address's size, enough for the object it stays inside.
    if (gen.pointGraphCompleted && n->op == OP_DEREF && n->left->op == OP_ADD && n->left->left != nullptr &&
        n->left->left->op == OP_ADDR && n->left->right != nullptr && typeIsPointer(n->left->type) &&
        typeIsPointer(n->left->left->type) && typeSize(n->left->type) == 2 && typeSize(n->left->left->type) == 1 &&
        typeSize(n->left->right->type) == 1 && !typeIsPointer(n->left->right->type)) {
        TypeNode *pointee = typeInner(typeUnqual(n->left->left->type));
        TypeNode *sized = typeCopy(n->left->type);
        TypeNode *p = typeUnqual(sized);
        if ((typeQualBits(pointee) & kQualConst) == 0 && p != nullptr && p->kind == TK_POINTER) {
            p->size = 1;
            n->left->type = sized;
            gen.treeChanged = true;
        }
    }
    // A pointer sum over a pointer wider than the sum (the address of a
    // union member at offset 0, typed from its targets' placement, became
    // the pointer variable it was worked out from, which still has the size
    // of the round before) takes the pointer's size: it is worked out from
    // all of it.
    if ((n->op == OP_ADD || n->op == OP_SUB) && n->right != nullptr && typeIsPointer(n->type) &&
        typeIsPointer(n->left->type) && !typeIsPointer(n->right->type) &&
        typeSize(n->left->type) > typeSize(n->type)) {
        TypeNode *sized = typeCopy(n->type);
        TypeNode *p = typeBase(sized);
        if (p != nullptr && p->kind == TK_POINTER) {
            p->size = typeSize(n->left->type);
            n->type = sized;
            gen.treeChanged = true;
        }
    }
    // An indirection of an address that a rewrite uncovered.
    if (n->op == OP_DEREF && n->left->op == OP_ADDR) {
        ExprNode *m = presimplifyNode(nullptr, n, false, false, true);
        if (m != n || m->op != OP_DEREF) return m;
    }
    // Adding nothing.
    if ((n->op == OP_ADD || n->op == OP_SUB) && n->right != nullptr) {
        ExprNode *r = skipConv(n->right);
        if ((r->op == OP_CONST && r->value == 0) || (r->op == OP_FCONST && r->fvalue == 0.0)) {
            ExprNode *l = n->left;
            if (typeSize(l->type) == typeSize(n->type) || typeIsPointer(l->type)) {
                // An operand read in another class of the sum's size (a
                // same-size conversion dropped under the sum) is read as
                // the sum was: widened later, it is extended by the sum's
                // class.
                TypeNode *t = typeUnqual(n->type);
                bool retype = !typeIsPointer(l->type) && !typeIsPointer(t) && typeArith(l->type) != typeArith(t);
                freeTree(n->right);
                dropNode(n);
                gen.treeChanged = true;
                return retype ? convertTo(l, t) : l;
            }
        }
    }
    // Constant subtree.
    if (ar == OPP_BINARY && n->right != nullptr && n->op != OP_CONV && n->op != OP_COLON &&
        (n->left->op == OP_CONST || n->left->op == OP_FCONST) &&
        (n->right->op == OP_CONST || n->right->op == OP_FCONST)) {
        // A comparison of two constants becomes a constant in place.
        ExprNode *f = foldNode(nullptr, n, false, false, true);
        if (f != n || f->left == nullptr) return f;
    } else if (ar == OPP_UNARY && n->op != OP_DEREF && (n->left->op == OP_CONST || n->left->op == OP_FCONST)) {
        ExprNode *f = foldNode(nullptr, n, false, false, true);
        if (f != n || f->left == nullptr) return f;
    } else if (n->op == OP_CONV && n->left->op == OP_CONST && typeArith(n->left->type) == AC_BIT &&
               !typeIsPointer(n->type)) {
        // A comparison converted to a number, decided in these passes by
        // its operands' ranges (a value known only once the flow blocks put
        // it in): no rule converts the bit constant it left, and the early
        // folding has already run.
        ExprNode *f = foldConvert(n);
        if (f != n || f->op != OP_CONV) {
            gen.treeChanged = true;
            return f;
        }
    }
    // ~x + 1 is -x.
    if (n->op == OP_ADD && n->left->op == OP_COMPL && n->right->op == OP_CONST && n->right->value == 1) {
        ExprNode *x = n->left;
        freeNode(n->right);
        dropNode(n);
        x->op = OP_NEG;
        gen.treeChanged = true;
        return x;
    }
    n->ruleCount = 0;
    // A wider value changed in place and then compared ("--n != 0", "++x ==
    // k"): the change becomes a statement before the comparison, which
    // reads the object again (no rule compares the value of an assignment
    // wider than a byte).
    if ((n->op == OP_EQ || n->op == OP_NE || n->op == OP_LT || n->op == OP_LE || n->op == OP_GT || n->op == OP_GE) &&
        n->left != nullptr && ic_op_plain(static_cast<int>(n->left->op)) != OP_NONE && n->left->left != nullptr &&
        typeSize(n->left->type) > 1 && nodeEffects(n->left->left) == 0 && !volatileType(n->left->left->type) &&
        (n->left->left->op == OP_ID || n->left->left->op == OP_DEREF)) {
        ExprNode *change = n->left;
        ExprNode *seq = newOpNode(OP_SEQ, change, copyTree(change->left));
        seq->type = change->type;
        n->left = seq;
        gen.treeChanged = true;
    }
    // So is one compared with a constant written on its left ("233 < --n"):
    // the ordering rules turn the comparison round later, and the change
    // must not wait for them (by then the value may be stored as it is
    // compared, with the change after).
    if ((n->op == OP_EQ || n->op == OP_NE || n->op == OP_LT || n->op == OP_LE || n->op == OP_GT || n->op == OP_GE) &&
        n->left != nullptr && skipConv(n->left)->op == OP_CONST && n->right != nullptr &&
        ic_op_plain(static_cast<int>(n->right->op)) != OP_NONE && n->right->left != nullptr &&
        typeSize(n->right->type) > 1 && nodeEffects(n->right->left) == 0 && !volatileType(n->right->left->type) &&
        (n->right->left->op == OP_ID || n->right->left->op == OP_DEREF)) {
        ExprNode *change = n->right;
        ExprNode *seq = newOpNode(OP_SEQ, change, copyTree(change->left));
        seq->type = change->type;
        n->right = seq;
        gen.treeChanged = true;
    }
    if (ExprNode *m = argumentEffectsAhead(n); m != n) return m;
    // Sequences move out of the operands.
    bool structural = (p & 0xC000) == 0xC000;
    if ((!structural || n->op == OP_CALL) && n->op != OP_COLON && n->op != OP_SEQ && n->op != OP_CALLSEQ &&
        n->op != OP_COMMA && n->left->op == OP_SEQ) {
        ExprNode *s = n->left;
        n->left = s->right;
        s->right = n;
        s->type = n->type;
        gen.treeChanged = true;
        return s;
    }
    // A store moves behind the sequence of its value unless the place it
    // stores to is found with side effects of its own; a volatile place is
    // still reached once, after the sequence as before.
    if (ar == OPP_BINARY && !(p & OPP_SEQUENCE) && n->op != OP_COLON && n->op != OP_COMMA && n->right != nullptr &&
        n->right->op == OP_SEQ && !(p & OPP_SIDE_EFFECT && (nodeEffects(n->left) & 1) != 0)) {
        ExprNode *s = n->right;
        n->right = s->right;
        s->right = n;
        s->type = n->type;
        gen.treeChanged = true;
        return s;
    }
    if ((p & OPP_COMMUTATIVE) && ar == OPP_BINARY) {
        n = reassocNode(n);
        if (ic_op_arity(static_cast<int>(n->op)) != OPP_BINARY) return n;
        p = ic_op_props(static_cast<int>(n->op));
    }
    // A shift count outside the type.
    if ((p & OPP_SHIFT) && n->right != nullptr && n->right->op == OP_CONST) {
        int32_t k = n->right->value;
        uint32_t size = typeSize(n->type);
        if (k < 0 || (size >= 2 && static_cast<uint32_t>(k) >= size * 8)) {
            alert_report_once(kMsgShiftRange, static_cast<long>(k));
            ExprNode *l = n->left;
            freeNode(n->right);
            dropNode(n);
            return l;
        }
    }
    // Op-assign constants on a bit-field keep to the field.
    if ((n->op == OP_ASG_AND || n->op == OP_ASG_MUL || n->op == OP_ASG_ADD || n->op == OP_ASG_SUB ||
         n->op == OP_ASG_XOR || n->op == OP_ASG_OR) &&
        n->left->op == OP_BITFIELD && n->right->op == OP_CONST) {
        uint32_t mask = nodeMask(n->left);
        if (static_cast<uint32_t>(n->right->value) > mask) {
            n->right->value = static_cast<int32_t>(static_cast<uint32_t>(n->right->value) & mask);
            gen.treeChanged = true;
        }
    }
    if (ExprNode *m = narrowRules(n); m != n) return m;
    if (n->op == OP_ADD || n->op == OP_SUB) {
        if (ExprNode *m = rebuildSum(n); m != n) return m;
    }
    return operatorRules(n, valueUsed && n != ctx);
}
