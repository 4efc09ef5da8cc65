// Operator rules of the main simplifier: sums, products and divisions;
// comparisons and logical operators; bitwise operators and shifts.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "alert.h"
#include "backend_calls.h"
#include "exprnode.h"
#include "genmar.h"
#include "icode.h"
#include "opnode.h"
#include "pointers.h"
#include "simplify.h"
#include "simprules.h"
#include "symtypes.h"
#include "treewalk.h"

using namespace simp;

bool sameTypesOf(const ExprNode *a, const ExprNode *b);

namespace {

constexpr unsigned kMsgConstLogic = 750;
constexpr unsigned kMsgBitCompare = 754;
constexpr unsigned kMsgDivZero = 755;
constexpr unsigned kMsgAlwaysUnsigned = 765;
constexpr unsigned kMsgAlwaysSigned = 766;
constexpr unsigned kMsgConstCond = 763;
constexpr unsigned kMsgFieldRange = 764;

bool isK(const ExprNode *n) { return n != nullptr && n->op == OP_CONST; }

// A constant, also under conversions.
bool isConstLike(const ExprNode *n) {
    while (n != nullptr && n->op == OP_CONV) n = n->left;
    return isK(n);
}
bool isFloatNode(const ExprNode *n) { return typeArith(n->type) == AC_FLOAT; }

uint32_t kBits(const ExprNode *k, uint32_t mask) { return static_cast<uint32_t>(k->value) & mask; }

// Replaces the right operand by a constant of the same type.
void setConst(ExprNode *k, int32_t v) {
    k->value = fitValue(v, k->type);
    gen.treeChanged = true;
}

ExprNode *zeroConstOf(ExprNode *n) {
    TypeNode *t = typeUnqual(n->type);
    ExprNode *l = n->left;
    freeTree(n->right);
    dropNode(n);
    ExprNode *k = newConst(0);
    k->type = t;
    if (nodeEffects(l) != 0) {
        return newOpNode(OP_SEQ, l, k);
    }
    freeTree(l);
    return k;
}

ExprNode *strengthReduce(ExprNode *n) {
    ExprNode *k = n->right;
    int log = powerOfTwo(k);
    if (log < 0) return n;
    bool unsignedNode = typeArith(n->type) == AC_UNSIGNED;
    bool isX = typeUnqual(n->type) == typeNamed("x");
    uint32_t op = n->op;
    int32_t value = k->value;
    switch (op) {
    case OP_MOD:
        if (!unsignedNode && !isX) return n;
        n->op = OP_AND;
        setConst(k, value - 1);
        return n;
    case OP_ASG_MOD:
        if (!unsignedNode) return n;
        n->op = OP_ASG_AND;
        // The mask in the stored object's own width (the rules pair a byte
        // with a byte constant; "c %= 8" brought an int 7 and found no rule).
        // The bits it loses are above the object's, so the value is the same.
        if (typeSize(n->left->type) != 0 && typeSize(n->left->type) < typeSize(k->type))
            k->type = typeUnqual(n->left->type);
        setConst(k, value - 1);
        return n;
    case OP_MUL: n->op = OP_SHL; break;
    case OP_ASG_MUL: n->op = OP_ASG_SHL; break;
    case OP_DIV:
        if (!unsignedNode && !isX) return n;
        n->op = OP_SHR;
        break;
    case OP_ASG_DIV:
        if (!unsignedNode) return n;
        n->op = OP_ASG_SHR;
        break;
    default: return n;
    }
    k->value = log;
    k->type = basicTypeFor(1, typeArith(k->type) == AC_SIGNED ? AC_SIGNED : AC_UNSIGNED);
    gen.treeChanged = true;
    return n;
}

ExprNode *oneBitField(ExprNode *n) {
    if ((n->op == OP_ASG_ADD || n->op == OP_ASG_SUB) && n->left->op == OP_BITFIELD && n->left->bitfield != nullptr &&
        n->left->bitfield->bitWidth == 1) {
        n->op = OP_ASG_XOR;
        gen.treeChanged = true;
    }
    return n;
}

// Whether a divisor lies in the range of the dividend's type (otherwise
// the quotient is 0). Every 32-bit pattern is a value of a 4-byte type:
// 0xFFFFFFFF is the largest unsigned long, not -1.
bool fitsType(int64_t v, TypeNode *t) {
    uint32_t size = typeSize(t);
    bool sgn = typeArith(t) == AC_SIGNED;
    if (size >= 4) return v >= INT32_MIN && v <= UINT32_MAX && !(sgn && v > INT32_MAX);
    uint32_t mask = typeMask(t);
    if (!sgn) return v >= 0 && static_cast<uint32_t>(v) <= mask;
    int32_t max = static_cast<int32_t>(mask >> 1);
    return v >= -max - 1 && v <= max;
}

// A value of byteExtendKind 1 or 2 as the byte b: a widened byte is taken
// from under its conversion, a constant retyped.
ExprNode *asByte(ExprNode *x, TypeNode *b) {
    if (x->op == OP_CONST) {
        x->value = fitValue(x->value, b);
        x->type = b;
        return x;
    }
    if (x->op == OP_CONV && x->left != nullptr && typeSize(x->left->type) <= 1) {
        ExprNode *in = x->left;
        freeNode(x->right);
        dropNode(x);
        bool same = typeSize(in->type) == typeSize(b) && typeArith(in->type) == typeArith(b);
        return same ? in : convertTo(in, b);
    }
    return convertTo(x, b);
}

bool intNode(const ExprNode *n) {
    uint8_t c = typeArith(n->type);
    return (c == AC_SIGNED || c == AC_UNSIGNED) && !typeIsPointer(n->type);
}

// 2 when the value is a byte widened by zeros, 1 a byte widened by its
// sign, 0 neither or not known.
int byteExtendKind(const ExprNode *n) {
    if (n == nullptr || typeSize(n->type) < 2 || !intNode(n)) return 0;
    switch (n->op) {
    case OP_CONST:
        if (n->value >= 0 && n->value < 256) return 2;
        if (n->value >= -128 && n->value < 0 && typeArith(n->type) == AC_SIGNED) return 1;
        return 0;
    case OP_CONV: {
        const ExprNode *x = n->left;
        if (x == nullptr || typeIsPointer(x->type)) return 0;
        uint8_t c = typeArith(x->type);
        if (typeSize(x->type) == 1 || (typeSize(x->type) == 0 && c == AC_BIT)) {
            return c == AC_SIGNED ? 1 : c == AC_UNSIGNED || c == AC_BIT ? 2 : 0;
        }
        return typeSize(x->type) > typeSize(n->type) ? byteExtendKind(x) : 0;
    }
    case OP_AND: {
        // Zeros in either operand clear the high byte; two bytes widened
        // by their signs give one.
        int a = byteExtendKind(n->left);
        int b = byteExtendKind(n->right);
        if (a == 2 || b == 2) return 2;
        return a == 1 && b == 1 ? 1 : 0;
    }
    case OP_OR: {
        int a = byteExtendKind(n->left);
        return a == byteExtendKind(n->right) ? a : 0;
    }
    case OP_SHR:
        if (isK(n->right) && n->right->value >= 0 &&
            static_cast<uint32_t>(n->right->value) >= 8 * typeSize(n->type) - 8 &&
            static_cast<uint32_t>(n->right->value) < 8 * typeSize(n->type)) {
            return typeArith(n->type) == AC_SIGNED ? 1 : 2;
        }
        return 0;
    default:
        return 0;
    }
}

}  // namespace

namespace simp {

ExprNode *zeroEnding(ExprNode *n) {
    ExprNode *k = n->right;
    if (!isK(k) || n->left == nullptr) return n;
    uint32_t m = nodeMask(n->left);
    if (k->value == 0) {
        switch (n->op) {
        case OP_MOD:
        case OP_DIV:
        case OP_ASG_MOD:
        case OP_ASG_DIV:
            alert_report_once(kMsgDivZero);
            return n;
        case OP_AND:
        case OP_MUL:
            return zeroConstOf(n);
        case OP_ASG_AND:
        case OP_ASG_MUL:
            n->op = OP_ASSIGN;
            gen.treeChanged = true;
            return n;
        default:
            return n;
        }
    }
    if (n->op == OP_AND || n->op == OP_ASG_AND) {
        if (m != 0 && (static_cast<uint32_t>(k->value) & ~m) != 0 && typeSize(n->left->type) < 4) {
            // Bits above the operand's are not needed; the constant stays a
            // value of its type (-16 of an int is 0xFFF0 masked).
            int32_t v = fitValue(static_cast<int32_t>(static_cast<uint32_t>(k->value) & m), k->type);
            if (v != k->value) {
                k->value = v;
                gen.treeChanged = true;
            }
        }
        if (m != 0 && (static_cast<uint32_t>(k->value) & m) == m) {
            if (n->op == OP_AND) return identity(n);
            // x &= all ones changes nothing: the statement reads x.
            ExprNode *l = n->left;
            freeNode(k);
            dropNode(n);
            return l;
        }
    }
    return n;
}

// A pointer offset takes the width its pointer's targets need (and never
// more than the pointer's own): a 1-byte pointer takes a 1-byte offset, and
// so does a 2-byte pointer whose targets are all short, so an index of type
// "ux" or "i" does not widen the sum. Constants and call results keep their
// sign in the pointer's width.
void narrowPointerOffset(ExprNode *n) {
    ExprNode *l = n->left;
    ExprNode *r = n->right;
    if (l == nullptr || r == nullptr || !typeIsPointer(l->type) || typeIsPointer(r->type)) return;
    // A sum whose value is a number (a difference of two pointers, the
    // pointer read as an integer) keeps its operands whole: only an
    // address stays inside its object.
    if (!typeIsPointer(n->type)) return;
    uint8_t rc = typeArith(r->type);
    if (rc != AC_SIGNED && rc != AC_UNSIGNED) return;
    if (r->op == OP_ID && r->sym != nullptr) r->sym->flags |= 0x20;
    uint32_t psize = typeSize(l->type);
    if (psize == 0) return;
    // A narrower unsigned value widened is an offset of the unsigned class
    // whatever the type it was widened to.
    if (r->op == OP_CONV && r->left != nullptr && typeArith(r->left->type) == AC_UNSIGNED &&
        !typeIsPointer(r->left->type) && typeSize(r->left->type) != 0 && typeSize(r->left->type) < typeSize(r->type))
        rc = AC_UNSIGNED;
    TypeNode *w = r->op == OP_CALL || isConstAddr(r) ? basicTypeFor(psize, AC_SIGNED) : offsetTypeFor(l, rc);
    uint32_t wsize = typeSize(w);
    if (wsize >= typeSize(r->type)) return;
    // The code rules add an offset of the pointer's own width: an offset
    // narrower than the pointer is computed in its narrow type and widened
    // (by its class) for the addition. One already so is left alone.
    if (typeSize(r->type) == psize && r->op == OP_CONV && r->left != nullptr &&
        (typeArith(r->left->type) == AC_SIGNED || typeArith(r->left->type) == AC_UNSIGNED) &&
        !typeIsPointer(r->left->type) && typeSize(r->left->type) != 0 && typeSize(r->left->type) <= wsize)
        return;
    ExprNode *cut = convertTo(r, w);
    if (wsize < psize) cut = convertTo(cut, basicTypeFor(psize, typeArith(w)));
    n->right = cut;
    gen.treeChanged = true;
}

}  // namespace simp

namespace {

// One term of a sum: the subtree (still owned by the sum), its coefficient
// and the order in which it was found.
struct SumTerm {
    ExprNode *term;
    int32_t coef;
    uint32_t serial;
};

bool isIntegerNode(const ExprNode *n) {
    uint8_t c = typeArith(n->type);
    return (c == AC_SIGNED || c == AC_UNSIGNED) && typeSize(n->type) != 0;
}

// The terms of a sum of `size` bytes: "+", "-", "-U" and products by
// constants of that size are taken apart, anything else is a term.
void collectTerms(ExprNode *n, uint32_t a, uint32_t size, std::vector<SumTerm> &out) {
    bool inside = isIntegerNode(n) && typeSize(n->type) == size;
    if (inside) {
        switch (n->op) {
        case OP_ADD:
            collectTerms(n->left, a, size, out);
            collectTerms(n->right, a, size, out);
            return;
        case OP_SUB:
            collectTerms(n->left, a, size, out);
            collectTerms(n->right, 0u - a, size, out);
            return;
        case OP_NEG:
            collectTerms(n->left, 0u - a, size, out);
            return;
        case OP_MUL:
        case OP_SHL: {
            const ExprNode *k = n->right;
            if (isK(k) && !typeIsPointer(k->type) && !typeIsPointer(n->left->type)) {
                uint32_t d = static_cast<uint32_t>(k->value);
                if (n->op == OP_MUL) {
                    collectTerms(n->left, a * d, size, out);
                    return;
                }
                if (d < 32) {
                    collectTerms(n->left, a * (1u << d), size, out);
                    return;
                }
            }
            break;
        }
        default:
            break;
        }
    }
    out.push_back({n, static_cast<int32_t>(a), static_cast<uint32_t>(out.size())});
}

// Equal terms: equal trees whose nodes also read alike (a variable read
// in another type is another value).
bool sameTypes(const ExprNode *a, const ExprNode *b) {
    if (a == nullptr || b == nullptr) return a == b;
    if (typeSize(a->type) != typeSize(b->type) || typeArith(a->type) != typeArith(b->type)) return false;
    uint32_t arity = ic_op_arity(static_cast<int>(a->op));
    if (arity != OPP_UNARY && arity != OPP_BINARY) return true;
    return sameTypes(a->left, b->left) && (arity != OPP_BINARY || sameTypes(a->right, b->right));
}

bool equalTerms(const ExprNode *a, const ExprNode *b) { return treeEqual(a, b) && sameTypes(a, b); }

}  // namespace

bool sameTypesOf(const ExprNode *a, const ExprNode *b) { return sameTypes(a, b); }

namespace {

// A coefficient as a signed value of the term's size.
int32_t coefOf(uint32_t a, TypeNode *t) {
    uint32_t size = typeSize(t);
    if (size == 0 || size >= 4 || typeIsPointer(t)) return static_cast<int32_t>(a);
    uint32_t bits = 8 * size;
    uint32_t m = (1u << bits) - 1;
    a &= m;
    if (a & (1u << (bits - 1))) return static_cast<int32_t>(a | ~m);
    return static_cast<int32_t>(a);
}

// The term times c, c not -1 or 0: the term itself for 1, a product (as
// a shift when c is a power of two) otherwise.
ExprNode *productForm(ExprNode *term, int32_t c) {
    if (c == 1) return term;
    if (c == -1) {
        ExprNode *neg = newOpNode(OP_NEG, term, nullptr);
        neg->type = term->type;
        return neg;
    }
    TypeNode *t = typeUnqual(term->type);
    ExprNode *p = newOpNode(OP_MUL, term, newTypedConst(c, t));
    p->type = t;
    if (powerOfTwo(p->right) >= 0) return strengthReduce(p);
    return p;
}

// The working lists of rebuildSum, kept from one call to the next (one set
// per level, should a rebuild reach another sum).
struct SumScratch {
    std::vector<SumTerm> terms;
    std::vector<SumTerm> merged;
    std::vector<bool> kept;
    std::vector<size_t> same;
};

class SumLease {
public:
    SumLease() {
        if (depth() == sets().size()) sets().push_back(std::make_unique<SumScratch>());
        s_ = sets()[depth()++].get();
        s_->terms.clear();
        s_->merged.clear();
        s_->kept.clear();
    }
    ~SumLease() { --depth(); }
    SumLease(const SumLease &) = delete;
    SumLease &operator=(const SumLease &) = delete;
    SumScratch &operator*() const { return *s_; }

private:
    static std::vector<std::unique_ptr<SumScratch>> &sets() {
        static std::vector<std::unique_ptr<SumScratch>> v;
        return v;
    }
    static size_t &depth() {
        static size_t d = 0;
        return d;
    }
    SumScratch *s_;
};

// A stable sort of a few terms by insertion (the order is the one
// std::stable_sort gives, without its buffer).
template <typename Less>
void stableSortTerms(std::vector<SumTerm> &v, Less less) {
    if (v.size() > 16) {
        std::stable_sort(v.begin(), v.end(), less);
        return;
    }
    for (size_t i = 1; i < v.size(); ++i) {
        SumTerm t = v[i];
        size_t j = i;
        for (; j > 0 && less(t, v[j - 1]); --j) v[j] = v[j - 1];
        v[j] = t;
    }
}

}  // namespace

namespace simp {

ExprNode *rebuildSum(ExprNode *n) {
    TypeNode *type = n->type;
    // Pointer sums keep their form: the code rules add an offset of the
    // pointer's own width.
    bool pointer = typeIsPointer(type);
    if (pointer || !isIntegerNode(n)) return n;
    uint32_t size = typeSize(type);
    SumLease lease;
    std::vector<SumTerm> &terms = (*lease).terms;
    collectTerms(n, 1, size, terms);
    if (terms.size() < 2) return n;
    // A pointer sum holds its pointer once; a sum of integers none.
    unsigned pointers = 0;
    for (SumTerm &t : terms) {
        if (typeIsPointer(t.term->type)) {
            if (t.coef != 1) return n;
            ++pointers;
        } else if (!isIntegerNode(t.term)) {
            return n;
        }
    }
    if (pointers != (pointer ? 1u : 0u)) return n;
    auto isLinkConst = [](const SumTerm &t) { return isConstAddr(t.term); };
    stableSortTerms(terms, [&](const SumTerm &a, const SumTerm &b) {
        bool pa = typeIsPointer(a.term->type);
        bool pb = typeIsPointer(b.term->type);
        if (pa != pb) return pa;
        bool ca = isLinkConst(a);
        bool cb = isLinkConst(b);
        if (ca != cb) return cb;
        return a.coef > b.coef;
    });
    // Equal terms merge (terms narrower than the sum, such as an offset
    // added to a pointer, keep their own coefficient).
    size_t collected = terms.size();
    std::vector<SumTerm> &merged = (*lease).merged;
    std::vector<bool> &kept = (*lease).kept;
    kept.assign(terms.size(), false);
    for (size_t i = 0; i < terms.size(); ++i) {
        if (terms[i].term == nullptr) continue;
        SumTerm a = terms[i];
        bool mergeable = nodeEffects(a.term) == 0 && typeSize(a.term->type) == size && !typeIsPointer(a.term->type);
        if (mergeable && !kept[i]) {
            uint32_t sum = static_cast<uint32_t>(a.coef);
            auto shiftOnly = [](int32_t k) {
                uint32_t m = k < 0 ? 0u - static_cast<uint32_t>(k) : static_cast<uint32_t>(k);
                return m != 0 && (m & (m - 1)) == 0;
            };
            bool plain = shiftOnly(a.coef);
            std::vector<size_t> &same = (*lease).same;
            same.clear();
            for (size_t j = i + 1; j < terms.size(); ++j) {
                if (terms[j].term != nullptr && typeSize(terms[j].term->type) == size &&
                    equalTerms(a.term, terms[j].term)) {
                    sum += static_cast<uint32_t>(terms[j].coef);
                    plain = plain && shiftOnly(terms[j].coef);
                    same.push_back(j);
                }
            }
            int32_t c = coefOf(sum, a.term->type);
            uint32_t mag = c < 0 ? 0u - static_cast<uint32_t>(c) : static_cast<uint32_t>(c);
            // Additions and shifts that would merge into a product by a
            // constant other than a power of two stay as they are: on these
            // chips a product is a call of a run-time routine (and a level
            // of the return stack), a few additions are not.
            if (plain && (mag & (mag - 1)) != 0) {
                for (size_t j : same) kept[j] = true;
            } else {
                for (size_t j : same) terms[j].term = nullptr;
                a.coef = c;
            }
        }
        if (a.coef != 0) merged.push_back(a);
    }
    size_t constants = 0;
    for (const SumTerm &t : merged) constants += isLinkConst(t) ? 1 : 0;
    // Only a sum that loses terms is built again.
    if (merged.size() - (constants > 1 ? constants - 1 : 0) >= collected) return n;
    ExprNode *result = nullptr;
    if (merged.empty()) {
        result = newTypedConst(0, typeUnqual(type));
    } else {
        // The constants gather into the first of them.
        ExprNode *konst = nullptr;
        size_t konstAt = merged.size();
        for (size_t i = 0; i < merged.size(); ++i) {
            if (!isLinkConst(merged[i])) continue;
            ExprNode *k = copyTree(merged[i].term);
            if (konst == nullptr) {
                if (!typeIsPointer(k->type) && typeSize(k->type) != size) {
                    k = convertTo(k, pointer ? basicTypeFor(size, AC_SIGNED) : typeUnqual(type));
                }
                konst = productForm(k, merged[i].coef);
                konstAt = i;
            } else if (merged[i].coef < 0 && !typeIsPointer(konst->type)) {
                ExprNode *d = newOpNode(OP_SUB, konst, productForm(k, merged[i].coef == INT32_MIN ? merged[i].coef
                                                                                                 : -merged[i].coef));
                d->type = konst->type;
                konst = d;
            } else {
                ExprNode *s = newOpNode(OP_ADD, konst, productForm(k, merged[i].coef));
                if (!typeIsPointer(konst->type)) s->type = konst->type;
                konst = s;
            }
        }
        if (konst != nullptr) konst = foldTree(konst);
        for (size_t i = 0; i < merged.size(); ++i) {
            ExprNode *term;
            int32_t c = merged[i].coef;
            if (i == konstAt) {
                term = konst;
                c = 1;
            } else if (isLinkConst(merged[i])) {
                continue;
            } else {
                term = copyTree(merged[i].term);
            }
            if (result == nullptr) {
                result = productForm(term, c);
                continue;
            }
            // Subtraction stays a difference.
            bool minus = c < 0 && c != INT32_MIN;
            ExprNode *s = newOpNode(minus ? OP_SUB : OP_ADD, result, productForm(term, minus ? -c : c));
            if (!pointer) s->type = typeUnqual(type);
            result = s->op == OP_ADD ? reassocNode(s) : s;
        }
        result = foldTree(result);
    }
    if (pointer) {
        result->type = typeWithPointerSize(type, static_cast<PointerInfo *>(result->targets));
    } else if (typeSize(result->type) != size || typeArith(result->type) != typeArith(type)) {
        result = convertTo(result, typeUnqual(type));
    }
    freeTree(n);
    gen.treeChanged = true;
    return result;
}

ExprNode *sumRules(ExprNode *n) {
    if (n->op == OP_ADD || n->op == OP_SUB || n->op == OP_ASG_ADD || n->op == OP_ASG_SUB) narrowPointerOffset(n);
    ExprNode *l = n->left;
    ExprNode *r = n->right;
    bool flt = isFloatNode(n);
    switch (n->op) {
    case OP_PLUS:
        dropNode(n);
        return l;
    case OP_ADD:
        if (typeArith(n->type) == AC_BIT) {
            n->op = OP_XOR;
            gen.treeChanged = true;
            return n;
        }
        // -a + -b is -(a + b), but for two constants, whose sum may not fit
        // where each negated one does (-32767 - 1).
        if (l->op == OP_NEG && r->op == OP_NEG && !(isConstLike(l->left) && isConstLike(r->left))) {
            ExprNode *a = l->left;
            ExprNode *b = r->left;
            dropNode(l);
            r->left = n;
            r->type = n->type;
            n->left = a;
            n->right = b;
            gen.treeChanged = true;
            return r;
        }
        if (r->op == OP_NEG) {
            n->right = r->left;
            dropNode(r);
            n->op = OP_SUB;
            gen.treeChanged = true;
            return n;
        }
        if (l->op == OP_NEG && !typeIsPointer(n->type) && !typeIsPointer(r->type)) {
            n->left = r;
            n->right = l->left;
            dropNode(l);
            n->op = OP_SUB;
            gen.treeChanged = true;
            return n;
        }
        if (!flt && l->op == OP_ID && r->op == OP_ID && l->sym == r->sym && nodeEffects(l) == 0) {
            // x + x is x * 2, which becomes a shift.
            freeNode(r);
            n->right = newTypedConst(2, n->type);
            n->op = OP_MUL;
            return strengthReduce(n);
        }
        if (isK(r) && r->value == 0) return identity(n);
        return n;
    case OP_SUB:
        // (T)a - (T)b of a of T's size: the difference of a and b, read as T.
        if (l->op == OP_CONV && r->op == OP_CONV && l->left != nullptr && r->left != nullptr && intNode(n) &&
            intNode(l->left) && intNode(r->left) && typesEqual(typeUnqual(l->type), typeUnqual(r->type)) &&
            typeSize(l->left->type) == typeSize(n->type) && typeSize(r->left->type) != 0 &&
            typeSize(l->type) == typeSize(n->type) && nodeEffects(r->left) == 0) {
            ExprNode *a = l->left;
            ExprNode *b = r->left;
            freeNode(r->right);
            dropNode(r);
            if (typeSize(b->type) > typeSize(a->type)) {
                a = convertTo(a, typeUnqual(b->type));
            } else if (typeSize(b->type) != typeSize(a->type) || typeArith(b->type) != typeArith(a->type)) {
                b = convertTo(b, typeUnqual(a->type));
            }
            n->left = a;
            n->right = b;
            n->type = typeUnqual(a->type);
            l->left = n;
            gen.treeChanged = true;
            return l;
        }
        // Differences of one pointer plus offsets: the common base cancels.
        if (l->op == OP_CONV && r->op == OP_CONV && l->left != nullptr && r->left != nullptr &&
            typeIsPointer(l->left->type) && typeIsPointer(r->left->type) &&
            typesEqual(typeUnqual(l->left->type), typeUnqual(r->left->type)) && !typeIsPointer(n->type)) {
            ExprNode *p = l->left;
            ExprNode *q = r->left;
            ExprNode *pb = p->op == OP_ADD ? p->left : p;
            ExprNode *qb = q->op == OP_ADD ? q->left : q;
            if ((p != pb || q != qb) && nodeEffects(pb) == 0 && nodeEffects(qb) == 0 && treeEqual(pb, qb) &&
                sameTypesOf(pb, qb)) {
                for (ExprNode *c : {l, r}) {
                    ExprNode *v = c->left;
                    ExprNode *off;
                    if (v->op == OP_ADD) {
                        off = v->right;
                        freeTree(v->left);
                        dropNode(v);
                    } else {
                        freeTree(v);
                        off = newTypedConst(0, basicTypeFor(typeSize(c->type), AC_SIGNED));
                    }
                    c->left = off;
                }
                gen.treeChanged = true;
                return n;
            }
        }
        if (typeArith(n->type) == AC_BIT) {
            n->op = OP_XOR;
            gen.treeChanged = true;
            return n;
        }
        // x - (a + b) is (x - a) - b.
        if (r->op == OP_ADD && !flt && !typeIsPointer(r->type) && !typeIsPointer(r->left->type) &&
            !typeIsPointer(r->right->type) && typeSize(r->type) == typeSize(n->type)) {
            ExprNode *a = r->left;
            ExprNode *b = r->right;
            r->op = OP_SUB;
            r->left = l;
            r->right = a;
            r->type = n->type;
            n->left = r;
            n->right = b;
            gen.treeChanged = true;
            return n;
        }
        // -a - y is -(a + y).
        if (l->op == OP_NEG && !typeIsPointer(n->type) && !typeIsPointer(r->type)) {
            ExprNode *a = l->left;
            n->op = OP_ADD;
            n->left = a;
            l->left = n;
            l->type = n->type;
            gen.treeChanged = true;
            return l;
        }
        if (r->op == OP_NEG) {
            n->right = r->left;
            dropNode(r);
            n->op = OP_ADD;
            gen.treeChanged = true;
            return n;
        }
        if (!flt && isK(l) && !typeIsPointer(n->type) && !typeIsPointer(r->type)) {
            uint32_t m = typeMask(n->type);
            if (m != 0 && kBits(l, m) == m && typeSize(r->type) == typeSize(n->type)) {
                freeNode(l);
                n->op = OP_COMPL;
                n->left = r;
                n->right = nullptr;
                gen.treeChanged = true;
                return n;
            }
            // The mask of a value widened by zeros less the value is its
            // complement, widened.
            ExprNode *y = r->op == OP_CONV ? r->left : nullptr;
            if (y != nullptr && intNode(y) && typeArith(y->type) == AC_UNSIGNED && typeSize(y->type) != 0 &&
                typeSize(y->type) < typeSize(r->type) && typeSize(r->type) == typeSize(n->type) &&
                kBits(l, m) == typeMask(y->type)) {
                freeNode(l);
                dropNode(n);
                ExprNode *c = newOpNode(OP_COMPL, y, nullptr);
                c->type = y->type;
                r->left = c;
                gen.treeChanged = true;
                return r;
            }
            // 255 - b of a byte b widened by zeros is its complement in 8 bits.
            if (l->value == 255 && typeSize(n->type) > 1 && typeSize(r->type) == typeSize(n->type) &&
                byteExtendKind(r) == 2) {
                TypeNode *t = n->type;
                freeNode(l);
                dropNode(n);
                ExprNode *c = newOpNode(OP_COMPL, convertTo(r, typeNamed("uc")), nullptr);
                c->type = typeNamed("uc");
                gen.treeChanged = true;
                return convertTo(c, t);
            }
        }
        [[fallthrough]];
    case OP_ASG_SUB:
        if (isK(r) && typeArith(n->type) == AC_SIGNED && r->value != 0 && r->value != INT32_MIN &&
            !typeIsPointer(l->type)) {
            setConst(r, -r->value);
            n->op = n->op == OP_SUB ? OP_ADD : OP_ASG_ADD;
            return oneBitField(n);
        }
        if (isK(r) && r->value == 0) return identity(n);
        return oneBitField(n);
    case OP_ASG_ADD:
        if (isK(r) && r->value == 0) return identity(n);
        return oneBitField(n);
    case OP_MUL:
        if (flt || !isK(r)) return n;
        if (r->value == 1) return identity(n);
        // x * -8 is -(x << 3); the most negative value (whose negation does
        // not fit) is the top bit itself: x * -32768 is x << 15.
        if (r->value < 0 && r->value != INT32_MIN && fitsType(-int64_t{r->value}, n->type)) {
            int32_t neg = -r->value;
            uint32_t v = static_cast<uint32_t>(neg);
            if ((v & (v - 1)) == 0) {
                r->value = neg;
                ExprNode *s = strengthReduce(n);
                return newOpNode(OP_NEG, s, nullptr);
            }
        }
        if (powerOfTwo(r) >= 0) return strengthReduce(n);
        return zeroEnding(n);
    case OP_ASG_MUL:
        if (flt || !isK(r)) return n;
        if (r->value == 1) return identity(n);
        if (powerOfTwo(r) >= 0 && r->value > 0) return strengthReduce(n);
        return zeroEnding(n);
    case OP_DIV: {
        if (flt || !isK(r)) return n;
        // -a / c is a / -c only while a is not the most negative value,
        // whose negation wraps to itself. The tree does not tell a
        // negation the source wrote (where that would overflow) from one a
        // rule made: x * -8 is -(x << 3), where x << 3 may wrap to the most
        // negative value while x * -8 does not overflow, and a negation of
        // an unsigned value may be read as signed once same-size
        // conversions are gone. So only a narrower value widened, which
        // never is that value, is moved.
        ExprNode *negated = l->op == OP_NEG ? l->left : nullptr;
        bool narrower = negated != nullptr && negated->op == OP_CONV && negated->left != nullptr &&
                        !typeIsPointer(negated->left->type) && typeSize(negated->left->type) != 0 &&
                        typeSize(negated->left->type) < typeSize(n->type) &&
                        (typeArith(negated->left->type) == AC_SIGNED || typeArith(negated->left->type) == AC_UNSIGNED);
        if (narrower && typeArith(n->type) == AC_SIGNED && typeArith(l->type) == AC_SIGNED &&
            typeSize(l->type) == typeSize(n->type) && typeSize(negated->type) == typeSize(n->type) &&
            r->value != INT32_MIN && fitsType(-int64_t{r->value}, n->type)) {
            setConst(r, -r->value);
            n->left = l->left;
            dropNode(l);
            return n;
        }
        if (!fitsType(r->value, n->type)) return zeroConstOf(n);
        if (r->value == 1) return identity(n);
        if (r->value > 0 && powerOfTwo(r) >= 0) {
            ExprNode *s = strengthReduce(n);
            if (s->op != OP_DIV) return s;
        }
        return zeroEnding(n);
    }
    case OP_ASG_DIV:
        if (flt || !isK(r)) return n;
        // A divisor greater than any value of the object leaves 0, unless
        // the object is signed and the division unsigned (si /= 40000u
        // divides the int's bits as an unsigned int). A negative one may
        // not (uc /= -3 divides in int), nor the most negative value's
        // size (sc /= 128 leaves -1 of -128).
        if (r->value > 0 &&
            !fitsType(typeArith(n->type) == AC_SIGNED ? r->value - 1 : r->value, n->type) &&
            !(typeArith(n->type) == AC_SIGNED && typeArith(r->type) == AC_UNSIGNED)) {
            n->op = OP_ASSIGN;
            r->value = 0;
            gen.treeChanged = true;
            return n;
        }
        if (r->value == 1) return identity(n);
        if (r->value > 0 && powerOfTwo(r) >= 0) {
            ExprNode *s = strengthReduce(n);
            if (s->op != OP_ASG_DIV) return s;
        }
        return zeroEnding(n);
    case OP_MOD:
    case OP_ASG_MOD:
        if (flt || !isK(r)) return n;
        if (r->value > 0 && powerOfTwo(r) >= 0) {
            ExprNode *s = strengthReduce(n);
            if (s->op != OP_MOD && s->op != OP_ASG_MOD) return s;
        }
        return zeroEnding(n);
    default:
        return n;
    }
}

}  // namespace simp

namespace {

uint32_t mirror(uint32_t op) {
    switch (op) {
    case OP_LT: return OP_GT;
    case OP_LE: return OP_GE;
    case OP_GT: return OP_LT;
    case OP_GE: return OP_LE;
    default: return op;
    }
}

ExprNode *known(ExprNode *n, int32_t v, unsigned warning, bool compilerMade) {
    if (warning != 0) gen.pendingWarning = warning;
    ExprNode *k = replaceCompare(n, v);
    if (compilerMade) k->flags |= 0x40;
    return k;
}

// Ordering comparisons: only "<" and ">=" stay, with the constant right.
ExprNode *orderRules(ExprNode *n) {
    ExprNode *l = n->left;
    ExprNode *r = n->right;
    if (isFloatNode(l) || isFloatNode(r)) {
        if (n->op == OP_LE || n->op == OP_GT) {
            if (r->op == OP_FCONST && l->op != OP_FCONST) return n;
            n->left = r;
            n->right = l;
            n->op = mirror(n->op);
            gen.treeChanged = true;
        }
        return n;
    }
    // The class of the value compared (the constant's when it is the left).
    ExprNode *x = isK(l) && !isK(r) ? r : l;
    bool uns = typeArith(x->type) != AC_SIGNED;
    TypeNode *t = x->type;
    // A constant is read in the class of the value's type; a bit-field's
    // range is narrower than that type's, and a constant outside it fixes
    // the result (it is not cut to the field's width).
    bool field = x->op == OP_BITFIELD;
    uint32_t typeBits = typeSize(t) == 0 ? 1 : typeMask(t);
    uint32_t mask = field ? nodeMask(x) : typeBits;
    if (typeSize(t) == 0) mask = 1;
    int64_t max = uns ? static_cast<int64_t>(mask) : static_cast<int64_t>(mask >> 1);
    int64_t min = uns ? 0 : -max - 1;
    auto val = [&](const ExprNode *k) -> int64_t {
        if (uns) return static_cast<int64_t>(static_cast<uint32_t>(k->value) & typeBits);
        return k->value;
    };
    // The result when the constant lies outside the field's range: "x < c"
    // (or "c < x" when the constant is left) is true for every field value
    // when c is above the range and false below it.
    auto outside = [&](const ExprNode *k, bool constLeft, bool less) -> ExprNode * {
        int64_t c = val(k);
        if (!field || (c <= max && c >= min)) return nullptr;
        bool above = c > max;
        bool truth = constLeft ? !above : above;
        if (!less) truth = !truth;
        bool oneBit = uns && x->bitfield != nullptr && x->bitfield->bitWidth == 1;
        if (oneBit) alert_report_once(kMsgBitCompare);
        return known(n, truth ? 1 : 0, oneBit ? 0 : kMsgFieldRange, false);
    };
    auto bump = [&](ExprNode *k) {
        k->value = static_cast<int32_t>(val(k) + 1);
        gen.treeChanged = true;
    };
    switch (n->op) {
    case OP_LT:
    case OP_GE: {
        bool lt = n->op == OP_LT;
        if (isK(r) && !isK(l)) {
            if (ExprNode *k = outside(r, false, lt)) return k;
            int64_t c = val(r);
            if (uns && c == 0) return known(n, lt ? 0 : 1, 0, true);
            if (!uns && c == min) return known(n, lt ? 0 : 1, kMsgAlwaysSigned, false);
            if (c == max) {
                n->op = lt ? OP_NE : OP_EQ;
                gen.treeChanged = true;
                return n;
            }
            if (uns && c == 1) {
                n->op = lt ? OP_EQ : OP_NE;
                r->value = 0;
                gen.treeChanged = true;
                return n;
            }
            return n;
        }
        if (isK(l) && !isK(r)) {
            if (ExprNode *k = outside(l, true, lt)) return k;
            int64_t c = val(l);
            if (uns && c == 0) {
                n->op = lt ? OP_NE : OP_EQ;
                n->left = r;
                n->right = l;
                gen.treeChanged = true;
                return n;
            }
            if (c == max) return known(n, lt ? 0 : 1, kMsgAlwaysUnsigned, false);
            n->left = r;
            n->right = l;
            if (c == max - 1) {
                n->op = lt ? OP_EQ : OP_NE;
            } else {
                n->op = lt ? OP_GE : OP_LT;
            }
            bump(l);
            gen.treeChanged = true;
            return n;
        }
        return n;
    }
    case OP_LE:
    case OP_GT: {
        bool le = n->op == OP_LE;
        if (isK(l) && !isK(r)) {
            n->left = r;
            n->right = l;
            n->op = le ? OP_GE : OP_LT;
            gen.treeChanged = true;
            return n;
        }
        if (!isK(r)) {
            n->left = r;
            n->right = l;
            n->op = le ? OP_GE : OP_LT;
            gen.treeChanged = true;
            return n;
        }
        if (isK(l)) return n;
        // x <= c is !(c < x); x > c is c < x.
        if (ExprNode *k = outside(r, true, !le)) return k;
        int64_t c = val(r);
        if (uns && c == 0) {
            n->op = le ? OP_EQ : OP_NE;
            gen.treeChanged = true;
            return n;
        }
        if (c == max) return known(n, le ? 1 : 0, uns ? kMsgAlwaysUnsigned : kMsgAlwaysSigned, false);
        if (!uns && c == min) {
            n->op = le ? OP_EQ : OP_NE;
            gen.treeChanged = true;
            return n;
        }
        bump(r);
        n->op = le ? OP_LT : OP_GE;
        return n;
    }
    default:
        return n;
    }
}

ExprNode *equalityRules(ExprNode *n) {
    ExprNode *l = n->left;
    ExprNode *r = n->right;
    bool ne = n->op == OP_NE;
    // The address of an object is not 0 (unless it is placed there).
    if (l->op == OP_ADDR && l->left != nullptr && l->left->op == OP_ID && l->left->sym != nullptr &&
        isZeroConst(r)) {
        Symbol *s = l->left->sym;
        bool atZero = (s->flags & 0x80) != 0 && s->address == 0;
        return replaceCompare(n, ne != atZero ? 1 : 0);
    }
    // x++ == c is (x += s) == c + s: the old value is not kept.
    if ((l->op == OP_POSTINC || l->op == OP_POSTDEC) && isK(r) && isK(l->right) && !typeIsPointer(l->type) &&
        typeArith(l->type) != AC_FLOAT) {
        bool inc = l->op == OP_POSTINC;
        l->op = inc ? OP_ASG_ADD : OP_ASG_SUB;
        int64_t v = inc ? int64_t{r->value} + l->right->value : int64_t{r->value} - l->right->value;
        r->value = fitValue(static_cast<int32_t>(v), l->type);
        r->type = l->type;
        gen.treeChanged = true;
        return n;
    }
    if (typeIsPointer(r->type) && isZeroConst(l)) {
        n->left = r;
        n->right = l;
        gen.treeChanged = true;
        return n;
    }
    if (typeIsPointer(l->type) && (r->op == OP_CONST || r->op == OP_FCONST) && r->type != l->type) {
        r->type = l->type;
        r->targets = l->targets;
        gen.treeChanged = true;
    }
    if (!isK(r)) return n;
    if (l->op == OP_COMPL && !isFloatNode(l)) {
        // The complement may read its operand in another class of its size
        // (a same-size conversion dropped): the constant takes the
        // operand's type, so that both sides are compared alike.
        ExprNode *x = l->left;
        TypeNode *t = l->type;
        dropNode(l);
        if (typeSize(x->type) != typeSize(t)) x = convertTo(x, t);
        n->left = x;
        r->value = fitValue(~r->value, x->type);
        r->type = x->type;
        gen.treeChanged = true;
        return n;
    }
    if (typeArith(l->type) == AC_BIT) {
        uint32_t c = static_cast<uint32_t>(r->value);
        if (c > 1) {
            gen.pendingWarning = kMsgAlwaysUnsigned;
            return replaceCompare(n, ne ? 1 : 0);
        }
        bool truth = ne ? c == 0 : c != 0;
        freeNode(r);
        dropNode(n);
        gen.treeChanged = true;
        if (truth) return l;
        return negateCond(newOpNode(OP_NOT, l, nullptr));
    }
    if (l->op == OP_BITFIELD && l->bitfield != nullptr && l->bitfield->bitWidth == 1) {
        uint32_t c = static_cast<uint32_t>(r->value);
        if (c > 1) {
            alert_report_once(kMsgBitCompare);
            return replaceCompare(n, ne ? 1 : 0);
        }
        if (c == 1) {
            r->value = 0;
            n->op = ne ? OP_EQ : OP_NE;
            gen.treeChanged = true;
        }
        return n;
    }
    if (l->op == OP_AND && isK(l->right) && r->value == l->right->value && r->value != 0) {
        uint32_t v = static_cast<uint32_t>(r->value) & typeMask(l->type);
        if (v != 0 && (v & (v - 1)) == 0) {
            r->value = 0;
            n->op = ne ? OP_EQ : OP_NE;
            gen.treeChanged = true;
        }
    }
    return n;
}

// The operand that stands for a logical operator keeps the operator's
// type (a conversion may have retyped the operator to a wider one).
ExprNode *asTypeOf(ExprNode *x, TypeNode *t) {
    if (typeSize(x->type) == typeSize(t) && typeArith(x->type) == typeArith(t)) return x;
    return convertTo(x, t);
}

ExprNode *logicRules(ExprNode *n) {
    ExprNode *l = n->left;
    ExprNode *r = n->right;
    TypeNode *t = n->type;
    bool land = n->op == OP_LAND;
    auto report = [&](const ExprNode *k) {
        if (!(n->flags & 0x40) && !(k->flags & 0x40) && !libraryFunc()) alert_report_once(kMsgConstLogic);
    };
    if (isK(l)) {
        report(l);
        bool decides = land ? l->value == 0 : l->value != 0;
        if (!decides) {
            freeNode(l);
            dropNode(n);
            return asTypeOf(r, t);
        }
        freeTree(r);
        dropNode(n);
        l->type = typeNamed("b");
        l->value = l->value != 0;
        return asTypeOf(l, t);
    }
    if (isK(r)) {
        report(r);
        bool decides = land ? r->value == 0 : r->value != 0;
        dropNode(n);
        if (decides) {
            r->type = typeNamed("b");
            r->value = r->value != 0;
            if (nodeEffects(l) == 0) {
                freeTree(l);
                return asTypeOf(r, t);
            }
            return newOpNode(OP_SEQ, l, asTypeOf(r, t));
        }
        freeNode(r);
        return asTypeOf(l, t);
    }
    return n;
}

ExprNode *condRules(ExprNode *n) {
    ExprNode *c = n->left;
    ExprNode *colon = n->right;
    if (colon == nullptr || colon->op != OP_COLON) return n;
    if (isK(c)) {
        if (gen.warnLevel < 0 && !(c->flags & 0x40)) gen.pendingWarning = kMsgConstCond;
        ExprNode *taken = c->value != 0 ? colon->left : colon->right;
        ExprNode *other = c->value != 0 ? colon->right : colon->left;
        taken->partner = nullptr;
        freeTree(other);
        dropNode(colon);
        freeNode(c);
        dropNode(n);
        return taken;
    }
    ExprNode *a = colon->left;
    ExprNode *b = colon->right;
    if (isK(a) && isK(b) && !isFloatNode(n) && typeSize(n->type) != 0) {
        bool direct = a->value == 1 && b->value == 0;
        bool inverse = a->value == 0 && b->value == 1;
        if (direct || inverse) {
            TypeNode *t = n->type;
            freeNode(a);
            freeNode(b);
            dropNode(colon);
            dropNode(n);
            ExprNode *cond = inverse ? simplify(newOpNode(OP_NOT, c, nullptr)) : c;
            gen.treeChanged = true;
            return convertTo(cond, t);
        }
    }
    // c ? *p : *q of objects of one size and qualifiers: *(c ? p : q).
    if (a->op == OP_DEREF && b->op == OP_DEREF && a->left != nullptr && b->left != nullptr &&
        typeSize(a->type) == typeSize(b->type) && typeQualBits(a->type) == typeQualBits(b->type) &&
        typeIsPointer(a->left->type) && typeIsPointer(b->left->type) &&
        typeSize(a->left->type) == typeSize(b->left->type)) {
        // Built through the constructors, which give the new nodes their
        // pointer-target records.
        TypeNode *t = a->type;
        ExprNode *p = a->left;
        ExprNode *q = b->left;
        dropNode(a);
        dropNode(b);
        dropNode(colon);
        dropNode(n);
        ExprNode *alt = newOpNode(OP_COLON, p, q);
        ExprNode *pick = newOpNode(OP_COND, c, alt);
        ExprNode *d = newOpNode(OP_DEREF, pick, nullptr);
        d->type = t;
        gen.treeChanged = true;
        return d;
    }
    return n;
}

// A conversion that widens an integer (not a pointer) to an integer.
bool intWidening(const ExprNode *c) {
    const ExprNode *x = c->left;
    auto integer = [](TypeNode *t) {
        uint8_t k = typeArith(t);
        return (k == AC_SIGNED || k == AC_UNSIGNED) && !typeIsPointer(t) && typeSize(t) != 0;
    };
    return integer(x->type) && integer(c->type) && typeSize(x->type) < typeSize(c->type);
}

// A conversion of a bit value.
bool bitWidened(const ExprNode *n) {
    return n->op == OP_CONV && n->left != nullptr && typeSize(n->left->type) == 0 &&
           typeArith(n->left->type) == AC_BIT;
}

// (int)a & (int)b and (int)a | (int)b of bits a and b: the logical operator
// on the bits, widened once.
ExprNode *bitConversions(ExprNode *n, uint32_t logical) {
    ExprNode *l = n->left;
    ExprNode *r = n->right;
    if (!bitWidened(l) || !bitWidened(r) || nodeEffects(r) != 0) return n;
    TypeNode *t = n->type;
    l->left = newOpNode(logical, l->left, r->left);
    freeNode(r->right);
    dropNode(r);
    dropNode(n);
    gen.treeChanged = true;
    if (typeSize(l->type) != typeSize(t) || typeArith(l->type) != typeArith(t)) return convertTo(l, t);
    return l;
}

// A comparison of a widened value with a constant is made in the narrow
// type, or decided at once when the constant lies outside its range.
ExprNode *widenedAgainstConst(ExprNode *n) {
    bool constLeft = isK(n->left) && !isK(n->right);
    ExprNode *k = constLeft ? n->left : n->right;
    ExprNode *w = constLeft ? n->right : n->left;
    if (!isK(k) || w->op != OP_CONV || w->left == nullptr) return n;
    ExprNode *x = w->left;
    uint8_t xc = typeArith(x->type);
    uint8_t wc = typeArith(w->type);
    uint32_t xs = typeSize(x->type);
    if (xs >= typeSize(w->type) || xs >= 4 || wc == AC_FLOAT || typeIsPointer(x->type) ||
        (xc != AC_SIGNED && xc != AC_UNSIGNED && xc != AC_BIT)) {
        return n;
    }
    if (!(xc == wc || xc == AC_UNSIGNED || xc == AC_BIT)) return n;
    // The constant as the comparison reads it: in the wide type.
    int64_t c = typeArith(w->type) == AC_UNSIGNED && typeSize(w->type) >= 4
                    ? static_cast<int64_t>(static_cast<uint32_t>(k->value))
                    : static_cast<int64_t>(fitValue(k->value, w->type));
    int64_t lo;
    int64_t hi;
    if (xc == AC_SIGNED) {
        hi = (int64_t{1} << (8 * xs - 1)) - 1;
        lo = -hi - 1;
    } else {
        lo = 0;
        hi = xs == 0 ? 1 : (int64_t{1} << (8 * xs)) - 1;
    }
    if (c >= lo && c <= hi) {
        k->value = fitValue(static_cast<int32_t>(c), x->type);
        k->type = x->type;
        freeNode(w->right);
        dropNode(w);
        if (constLeft) {
            n->right = x;
        } else {
            n->left = x;
        }
        gen.treeChanged = true;
        return n;
    }
    gen.pendingWarning = 764;
    if (!libraryFunc()) alert_report_once(typeArith(w->type) == AC_UNSIGNED ? kMsgAlwaysUnsigned : kMsgAlwaysSigned);
    int32_t v = 0;
    switch (n->op) {
    case OP_NE: v = 1; break;
    case OP_EQ: v = 0; break;
    case OP_LT:
    case OP_LE: v = c > 0; break;
    case OP_GT:
    case OP_GE: v = c < 0; break;
    default: return n;
    }
    if (constLeft && n->op != OP_EQ && n->op != OP_NE) v = !v;
    return replaceCompare(n, v);
}

// A comparison of two widened integers is made in the narrower types when
// that keeps its outcome for every value: both unsigned (then in the wider
// of the two unsigned types), or, in a signed comparison, both signed (the
// wider signed type) or an unsigned one narrower than a signed one (the
// signed type).
ExprNode *widenedBoth(ExprNode *n) {
    ExprNode *a = n->left;
    ExprNode *b = n->right;
    auto narrow = [](const ExprNode *w) -> bool {
        if (w->op != OP_CONV || w->left == nullptr || typeIsPointer(w->type) || typeIsPointer(w->left->type)) {
            return false;
        }
        uint8_t wc = typeArith(w->type);
        uint8_t xc = typeArith(w->left->type);
        uint32_t xs = typeSize(w->left->type);
        return (wc == AC_SIGNED || wc == AC_UNSIGNED) && (xc == AC_SIGNED || xc == AC_UNSIGNED) && xs >= 1 &&
               xs < typeSize(w->type);
    };
    if (!narrow(a) || !narrow(b) || typeSize(a->type) != typeSize(b->type)) return n;
    TypeNode *ta = a->left->type;
    TypeNode *tb = b->left->type;
    uint8_t ca = typeArith(ta);
    uint8_t cb = typeArith(tb);
    uint32_t sa = typeSize(ta);
    uint32_t sb = typeSize(tb);
    TypeNode *t = nullptr;
    if (typeArith(a->type) == AC_UNSIGNED && (ca != AC_UNSIGNED || cb != AC_UNSIGNED)) {
        // A sign-extended value compared unsigned: only the wide order holds.
        return n;
    }
    if (ca == cb) {
        t = sa >= sb ? ta : tb;
    } else if (ca == AC_SIGNED && sb < sa) {
        t = ta;
    } else if (cb == AC_SIGNED && sa < sb) {
        t = tb;
    } else {
        return n;
    }
    for (ExprNode **side : {&n->left, &n->right}) {
        ExprNode *w = *side;
        ExprNode *x = w->left;
        freeNode(w->right);
        dropNode(w);
        *side = typeSize(x->type) == typeSize(t) && typeArith(x->type) == typeArith(t) ? x : convertTo(x, t);
    }
    gen.treeChanged = true;
    return n;
}

// A widened integer masked by a constant: the mask is taken in the narrow
// type and the result widened, when the bits the widening adds come out as
// zeros either way (an unsigned value, or a mask without the sign bit).
ExprNode *narrowMask(ExprNode *n) {
    ExprNode *w = n->left;
    ExprNode *r = n->right;
    if (!isK(r) || w->op != OP_CONV || w->left == nullptr || typeIsPointer(n->type) || typeIsPointer(w->left->type)) {
        return n;
    }
    ExprNode *x = w->left;
    uint8_t nc = typeArith(n->type);
    uint8_t xc = typeArith(x->type);
    uint32_t xs = typeSize(x->type);
    if ((nc != AC_SIGNED && nc != AC_UNSIGNED) || (xc != AC_SIGNED && xc != AC_UNSIGNED) || xs < 1 ||
        xs >= typeSize(n->type) || typeSize(w->type) != typeSize(n->type)) {
        return n;
    }
    uint32_t c = kBits(r, typeMask(n->type));
    if (xc == AC_SIGNED && c > (typeMask(x->type) >> 1)) return n;
    TypeNode *wide = n->type;
    freeNode(w->right);
    dropNode(w);
    n->left = x;
    r->type = x->type;
    r->value = fitValue(static_cast<int32_t>(c & typeMask(x->type)), x->type);
    n->type = x->type;
    gen.treeChanged = true;
    return convertTo(n, wide);
}

}  // namespace

namespace simp {

ExprNode *compareRules(ExprNode *n) {
    switch (n->op) {
    case OP_NOT:
        return negateCond(n);
    case OP_LAND:
    case OP_LOR:
        return logicRules(n);
    case OP_COND:
        return condRules(n);
    default:
        break;
    }
    // Two pointers compared where one was widened by a conversion to a size
    // the other does not have: both as they are.
    if (typeIsPointer(n->left->type) && typeIsPointer(n->right->type) &&
        typeSize(n->left->type) != typeSize(n->right->type)) {
        for (ExprNode **side : {&n->left, &n->right}) {
            ExprNode *other = side == &n->left ? n->right : n->left;
            ExprNode *c = *side;
            if (c->op == OP_CONV && c->left != nullptr && typeIsPointer(c->left->type) &&
                typeSize(c->left->type) == typeSize(other->type)) {
                *side = c->left;
                freeNode(c->right);
                dropNode(c);
                gen.treeChanged = true;
                return n;
            }
        }
    }
    // A floating value widened, tested against zero: the narrow value.
    if (n->left->op == OP_CONV && n->left->left != nullptr && isFloatNode(n->left) && isFloatNode(n->left->left) &&
        isZeroConst(n->right)) {
        ExprNode *c = n->left;
        n->left = c->left;
        freeNode(c->right);
        dropNode(c);
        n->right->type = n->left->type;
        gen.treeChanged = true;
        return n;
    }
    // A floating constant against a narrower floating value widened: in
    // the narrow format when the constant has the same bits there.
    if (n->left->op == OP_CONV && n->left->left != nullptr && n->right->op == OP_FCONST && isFloatNode(n->left) &&
        isFloatNode(n->left->left) && typeSize(n->left->left->type) < typeSize(n->left->type) &&
        typeSize(n->left->type) <= 4 && typeSize(n->left->left->type) != 0) {
        ExprNode *c = n->left;
        uint32_t narrow = typeSize(c->left->type);
        uint32_t wide = typeSize(c->type);
        double v = n->right->fvalue;
        if ((floatBits(v, narrow) << (8 * (wide - narrow))) == floatBits(v, wide)) {
            n->left = c->left;
            n->right->type = c->left->type;
            freeNode(c->right);
            dropNode(c);
            gen.treeChanged = true;
            return n;
        }
        if (n->op == OP_EQ || n->op == OP_NE) {
            gen.pendingWarning = 764;
            return replaceCompare(n, n->op == OP_NE ? 1 : 0);
        }
    }
    // A link-time constant against a widened value is folded first.
    if (n->left->op == OP_CONV && !isK(n->right) && n->right->op != OP_FCONST && isConstAddr(n->right) &&
        isK(skipConv(n->right))) {
        n->right = foldTree(n->right);
        if (isK(n->right)) {
            gen.treeChanged = true;
            return n;
        }
    }
    // Two values of one class widened alike: compared in the wider of
    // their own types. Signed values widened into an unsigned type are
    // ordered otherwise than in their own type (-1 becomes the largest):
    // only their equality is kept. Two values read through pointers stay
    // widened: the code rules compare them in their widened form.
    {
        ExprNode *a = n->left;
        ExprNode *b = n->right;
        bool equality = n->op == OP_EQ || n->op == OP_NE;
        if (a->op == OP_CONV && b->op == OP_CONV && a->left != nullptr && b->left != nullptr &&
            typesEqual(typeUnqual(a->type), typeUnqual(b->type)) && intWidening(a) && intWidening(b) &&
            typeArith(a->left->type) == typeArith(b->left->type) &&
            (equality || typeArith(a->left->type) == AC_UNSIGNED || typeArith(a->type) == AC_SIGNED) &&
            skipConv(a->left)->op != OP_DEREF && skipConv(b->left)->op != OP_DEREF) {
            TypeNode *w = typeUnqual(typeSize(b->left->type) > typeSize(a->left->type) ? b->left->type : a->left->type);
            for (ExprNode *c : {a, b}) {
                c->type = w;
                c->right->type = w;
            }
            gen.treeChanged = true;
            return n;
        }
    }
    // Two bytes widened alike: compared as bytes (a byte widened by its
    // sign keeps its order as an unsigned byte in an unsigned comparison).
    if (!isK(n->left) && !isK(n->right)) {
        int kind = byteExtendKind(n->left);
        if (kind != 0 && kind == byteExtendKind(n->right) && nodeEffects(n->right) == 0) {
            bool equality = n->op == OP_EQ || n->op == OP_NE;
            bool asSigned = kind == 1 && (equality || typeArith(n->left->type) == AC_SIGNED);
            TypeNode *b = typeNamed(asSigned ? "c" : "uc");
            n->left = asByte(n->left, b);
            n->right = asByte(n->right, b);
            gen.treeChanged = true;
            return n;
        }
    }
    // A byte sign-extended and then read as unsigned, against a constant
    // that a non-negative byte may have: the byte read as unsigned.
    if (n->left->op == OP_CONV && isK(n->right) && typeArith(n->left->type) == AC_UNSIGNED &&
        typeSize(n->left->type) > 1 && !typeIsPointer(n->left->type)) {
        ExprNode *s = n->left->left;
        ExprNode *z = s != nullptr && s->op == OP_CONV ? s->left : nullptr;
        if (z != nullptr && typeArith(s->type) == AC_SIGNED && typeSize(s->type) == typeSize(n->left->type) &&
            typeArith(z->type) == AC_SIGNED && !typeIsPointer(z->type) && typeSize(z->type) != 0 &&
            typeSize(z->type) < typeSize(s->type)) {
            int64_t max = (int64_t{1} << (8 * typeSize(z->type) - 1)) - 1;
            int64_t c = n->right->value;
            if (c >= 0 && c <= max) {
                TypeNode *u = basicTypeFor(typeSize(z->type), AC_UNSIGNED);
                ExprNode *outer = n->left;
                freeNode(outer->right);
                dropNode(outer);
                freeNode(s->right);
                dropNode(s);
                n->left = convertTo(z, u);
                n->right->type = u;
                gen.treeChanged = true;
                return n;
            }
        }
    }
    // ">" of an unsigned value and zero is "!=".
    if (n->op == OP_GT && typeArith(n->left->type) == AC_UNSIGNED && isZeroConst(n->right) &&
        !isFloatNode(n->right)) {
        n->op = OP_NE;
        gen.treeChanged = true;
        return n;
    }
    if (!isFloatNode(n->left) && !isFloatNode(n->right)) {
        ExprNode *m = widenedAgainstConst(n);
        if (m != n || ic_op_arity(static_cast<int>(m->op)) != OPP_BINARY) return m;
    }
    if (!isFloatNode(n->left) && !isFloatNode(n->right)) {
        ExprNode *m = widenedBoth(n);
        if (m != n) return m;
    }
    if (n->op == OP_EQ || n->op == OP_NE) return equalityRules(n);
    return orderRules(n);
}

// A bit variable changed by a logical operator (pin ^= 1, flag |= x,
// flag &= x): the rules store a bit from a truth value, so the change is
// worked out as flag = (int)flag op (int)(x != 0), as the plain operator is
// written. The bit and x are still read once each, and the bit written once
// (a pin too: the new value is worked out before it is stored).
static ExprNode *bitVariableUpdate(ExprNode *n) {
    ExprNode *l = n->left;
    ExprNode *r = n->right;
    if (l == nullptr || r == nullptr || l->op != OP_ID || !isBitType(l->type)) return n;
    ExprNode *truth = r;
    if (r->op == OP_CONV && r->left != nullptr && isBitType(r->type)) {
        truth = bitTestOf(r);
        if (truth == nullptr) return n;
    } else if (typeArith(r->type) != AC_BIT && !isK(r)) {
        return n;
    }
    TypeNode *wide = typeNamed("i");
    uint32_t op = n->op == OP_ASG_AND ? OP_AND : n->op == OP_ASG_OR ? OP_OR : OP_XOR;
    ExprNode *value = newOpNode(op, convertTo(copyTree(l), wide), convertTo(truth, wide));
    value->type = wide;
    n->op = OP_ASSIGN;
    // In the plain bit type: a pin's new value is no volatile read.
    n->right = convertTo(value, typeUnqual(l->type));
    gen.treeChanged = true;
    return n;
}

ExprNode *bitRules(ExprNode *n) {
    ExprNode *l = n->left;
    ExprNode *r = n->right;
    switch (n->op) {
    case OP_COMPL:
        if (typeArith(l->type) == AC_BIT) {
            n->op = OP_NOT;
            n->type = typeNamed("b");
            gen.treeChanged = true;
            return negateCond(n);
        }
        return n;
    case OP_AND:
        if (nodeEffects(r) != 0) return zeroEnding(n);
        if (typeSize(n->type) == 0 && typeArith(n->type) == AC_BIT) {
            if (isK(r) && (r->value & 1)) {
                freeNode(r);
                dropNode(n);
                return l;
            }
            n->op = OP_LAND;
            gen.treeChanged = true;
            return n;
        }
        if (ExprNode *m = bitConversions(n, OP_LAND); m != n) return m;
        // A bit widened has no bit but the lowest.
        if (isK(r) && (r->value & 1) == 0 && bitWidened(l)) return zeroConstOf(n);
        if (ExprNode *m = narrowMask(n); m != n) return m;
        return zeroEnding(n);
    case OP_ASG_AND:
        if (ExprNode *m = zeroEnding(n); m != n || n->op != OP_ASG_AND) return m;
        return bitVariableUpdate(n);
    case OP_OR:
        if (nodeEffects(r) == 0 && typeSize(n->type) == 0 && typeArith(n->type) == AC_BIT) {
            n->op = OP_LOR;
            gen.treeChanged = true;
            return n;
        }
        if (nodeEffects(r) == 0) {
            if (ExprNode *m = bitConversions(n, OP_LOR); m != n) return m;
        }
        [[fallthrough]];
    case OP_ASG_OR: {
        if (!isK(r)) return n->op == OP_ASG_OR ? bitVariableUpdate(n) : n;
        uint32_t m = n->op == OP_OR ? typeMask(n->type) : nodeMask(l);
        uint32_t c = static_cast<uint32_t>(r->value);
        if ((c & m) == 0) {
            if (n->op == OP_OR) return identity(n);
            freeNode(r);
            dropNode(n);
            return l;
        }
        if (m != 0 && (c & m) == m) {
            if (n->op == OP_ASG_OR) {
                n->op = OP_ASSIGN;
                gen.treeChanged = true;
                return n;
            }
            // The answer is every bit of the type: a constant kept wider
            // than its type (the int -1 of "ux | -1" made unsigned short
            // long) is cut to it, so a later widening reads 0xFFFFFF, not -1.
            if (m != 0xffffffffu && m > 1) {
                const bool sign = typeArith(n->type) == AC_SIGNED;
                r->value = static_cast<int32_t>(sign ? 0xffffffffu : m);
            }
            if (nodeEffects(l) == 0) {
                freeTree(l);
                dropNode(n);
                return r;
            }
            n->op = OP_SEQ;
            gen.treeChanged = true;
            return n;
        }
        return n;
    }
    case OP_XOR:
        if (typeArith(n->type) == AC_BIT) {
            n->op = OP_NE;
            gen.treeChanged = true;
            return n;
        }
        [[fallthrough]];
    case OP_ASG_XOR: {
        if (!isK(r)) return n->op == OP_ASG_XOR ? bitVariableUpdate(n) : n;
        uint32_t m = n->op == OP_XOR ? typeMask(n->type) : nodeMask(l);
        uint32_t c = static_cast<uint32_t>(r->value);
        if (m != 0 && (c & m) == m && n->op == OP_XOR) {
            freeNode(r);
            n->right = nullptr;
            n->op = OP_COMPL;
            gen.treeChanged = true;
            return n;
        }
        if ((c & m) == 0) {
            if (n->op == OP_XOR) return identity(n);
            freeNode(r);
            dropNode(n);
            return l;
        }
        return n->op == OP_ASG_XOR ? bitVariableUpdate(n) : n;
    }
    case OP_SHL:
    case OP_SHR: {
        if (!isK(r)) return n;
        uint32_t bits = typeSize(n->type) * 8;
        uint32_t k = static_cast<uint32_t>(r->value);
        bool uns = typeArith(n->type) == AC_UNSIGNED;
        if ((n->op == OP_SHL || uns) && bits != 0 && k >= bits) return replaceCompare(n, 0);
        // A signed value shifted right by its width or more in its own type
        // (the new value of vsc >>= 8, worked out apart for a volatile
        // byte) is copies of its sign: the shift by one less gives them.
        if (n->op == OP_SHR && bits != 0 && k >= bits && typeSize(l->type) == typeSize(n->type)) {
            r->value = static_cast<int32_t>(bits - 1);
            gen.treeChanged = true;
            return n;
        }
        // A sign-extended value shifted left by at least the bytes the
        // extension added: the extended bits are shifted out, so the value
        // may as well be widened by zeros.
        if (n->op == OP_SHL && k < bits && l->op == OP_CONV && l->left != nullptr &&
            typeArith(l->left->type) == AC_SIGNED && !typeIsPointer(l->left->type) && typeSize(l->left->type) != 0 &&
            typeSize(l->left->type) < typeSize(n->type) && typeSize(l->type) == typeSize(n->type) &&
            k >= 8 * (typeSize(n->type) - typeSize(l->left->type))) {
            l->left = convertTo(l->left, basicTypeFor(typeSize(l->left->type), AC_UNSIGNED));
            gen.treeChanged = true;
            return n;
        }
        if (n->op == OP_SHR && k < bits && isK(l->right) && bits != 0 && typeSize(l->type) == typeSize(n->type) &&
            typeArith(l->type) == typeArith(n->type)) {
            // (x & m) >> k is (x >> k) & (m >> k) for a mask m that is not
            // negative.
            if (l->op == OP_AND && fitValue(l->right->value, n->type) >= 0 && nodeEffects(l->left) == 0) {
                ExprNode *x = l->left;
                ExprNode *m = l->right;
                n->left = x;
                m->value = fitValue(fitValue(m->value, n->type) >> k, n->type);
                m->type = n->type;
                l->left = n;
                l->right = m;
                l->type = n->type;
                gen.treeChanged = true;
                return l;
            }
            // (x << j) >> k of an unsigned value: one shift and a mask.
            uint32_t j = static_cast<uint32_t>(l->right->value);
            if (l->op == OP_SHL && uns && j < bits) {
                ExprNode *x = l->left;
                uint32_t mask = static_cast<uint32_t>(typeMask(n->type)) >> k;
                ExprNode *count = l->right;
                dropNode(l);
                n->left = x;
                n->op = k < j ? OP_SHL : OP_SHR;
                count->value = static_cast<int32_t>(k < j ? j - k : k - j);
                freeNode(n->right);
                n->right = count;
                ExprNode *masked = newOpNode(OP_AND, n, newTypedConst(static_cast<int32_t>(mask), n->type));
                masked->type = n->type;
                gen.treeChanged = true;
                return masked;
            }
        }
        if (n->op == OP_SHL && (l->op == OP_ADD || l->op == OP_XOR || l->op == OP_OR) && isK(l->right) &&
            !typeIsPointer(l->type)) {
            ExprNode *x = l->left;
            ExprNode *c = l->right;
            uint32_t op = l->op;
            dropNode(l);
            ExprNode *kc = copyNode(r);
            n->left = x;
            ExprNode *cs = foldNode(nullptr, newOpNode(OP_SHL, c, kc), false, false, true);
            cs->type = n->type;
            gen.treeChanged = true;
            return newOpNode(op, n, cs);
        }
        if (k == 0) return identity(n);
        return n;
    }
    case OP_ASG_SHL:
    case OP_ASG_SHR: {
        if (!isK(r)) return n;
        uint32_t bits = typeSize(l->type) * 8;
        uint32_t k = static_cast<uint32_t>(r->value);
        bool uns = typeArith(n->type) == AC_UNSIGNED;
        if ((n->op == OP_ASG_SHL || uns) && bits != 0 && k >= bits) {
            n->op = OP_ASSIGN;
            r->value = 0;
            r->type = l->type;
            gen.treeChanged = true;
            return n;
        }
        // A signed object shifted right by its width or more (sc >>= 9 of a
        // signed char, whose value is shifted as an int) is left with copies
        // of its sign: the shift by one less than its width gives them.
        if (bits != 0 && k >= bits) {
            r->value = static_cast<int32_t>(bits - 1);
            gen.treeChanged = true;
            return n;
        }
        if (k == 0) return identity(n);
        return n;
    }
    default:
        return n;
    }
}

}  // namespace simp

TypeNode *offsetTypeFor(const ExprNode *ptr, uint8_t cls) {
    uint8_t c = cls == AC_SIGNED ? AC_SIGNED : AC_UNSIGNED;
    uint32_t psize = std::max<uint32_t>(typeSize(ptr->type), 1);
    const auto *info = static_cast<const PointerInfo *>(ptr->targets);
    if (!gen.pointGraphCompleted || info == nullptr || info->targets.empty()) return basicTypeFor(psize, c);
    // The largest target: an object of unknown size (an array declared
    // without its length, a record without a symbol) may be any size.
    // Worked out once within a window where the targets stay as they are.
    uint32_t largest = 0;
    if (targetsMemoHolds(info->offsetMemo, info)) {
        largest = info->offsetMemo.largest;
    } else {
        for (const PointerInfo *t : info->targets) {
            uint32_t size = t->sym != nullptr ? typeSize(t->sym->type) : 0;
            largest = std::max(largest, size == 0 ? 0xffffu : size);
        }
        if (pointerTargetsWindow() != 0) {
            targetsMemoTake(info->offsetMemo, info);
            info->offsetMemo.largest = largest;
        }
    }
    // A signed offset reaches back as far as forward.
    uint64_t span = c == AC_SIGNED ? uint64_t{largest} * 2 : largest;
    uint32_t bytes = 1;
    while (bytes < 4 && span > (uint64_t{1} << (8 * bytes)) - 1) ++bytes;
    if (bytes >= psize) return basicTypeFor(psize, AC_UNSIGNED);
    return basicTypeFor(bytes, c);
}
