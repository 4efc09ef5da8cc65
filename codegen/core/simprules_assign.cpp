// Operand overlap and the rules of the plain assignment: self-assignments,
// redundant conversions of the source, op-assign forms, bit-field
// constants, complement and rotate idioms.
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "alert.h"
#include "datadef.h"
#include "exprnode.h"
#include "funcsyms.h"
#include "genmar.h"
#include "icode.h"
#include "opnode.h"
#include "pointers.h"
#include "simplify.h"
#include "simprules.h"
#include "symtypes.h"
#include "targethooks.h"
#include "treewalk.h"

using namespace simp;

namespace {

constexpr unsigned kMsgBitfieldConst = 762;

struct SymLess {
    bool operator()(const Symbol *a, const Symbol *b) const {
        return a->serial != b->serial ? a->serial < b->serial : a < b;
    }
};
using SymSet = std::set<Symbol *, SymLess>;

unsigned collectTargets(ExprNode *n, SymSet &syms);

// An address that is a named object's address plus one offset holding no
// address: the object goes into syms and the offset is returned (the
// address node itself when there is no offset); null otherwise.
ExprNode *namedObjectOffset(ExprNode *a, SymSet &syms) {
    auto named = [](const ExprNode *x) {
        return x != nullptr && x->op == OP_ADDR && x->left != nullptr && x->left->op == OP_ID && x->left->sym != nullptr;
    };
    auto noAddress = [](ExprNode *x) {
        return findNode(x, nullptr, [](ExprNode *y, void *) { return y->op == OP_ADDR; }) == nullptr;
    };
    if (named(a)) {
        syms.insert(a->left->sym);
        return a;
    }
    if (a == nullptr || a->op != OP_ADD) return nullptr;
    for (int side = 0; side < 2; ++side) {
        ExprNode *base = side == 0 ? a->left : a->right;
        ExprNode *off = side == 0 ? a->right : a->left;
        if (named(base) && off != nullptr && noAddress(off)) {
            syms.insert(base->left->sym);
            return off;
        }
    }
    return nullptr;
}

// Flags of one operand: 1 reads through an unknown pointer, 2 holds a
// call, 4 names the frame symbol of another function.
unsigned collectTargets(ExprNode *n, SymSet &syms) {
    unsigned flags = 0;
    while (n != nullptr) {
        uint32_t ar = ic_op_arity(static_cast<int>(n->op));
        if (n->children != nullptr) {
            for (unsigned i = 0; i < vec_size(n->children); ++i) {
                flags |= collectTargets(static_cast<ExprNode *>(vec_get(n->children, i)), syms);
            }
        }
        if (ar == OPP_LEAF) {
            if (n->op == OP_ID && n->sym != nullptr) {
                syms.insert(n->sym);
                if ((n->sym->flags & 0x8000) && n->sym->owner != gen.curFunc) flags |= 4;
            }
            break;
        }
        if (ar == OPP_UNARY || ar == OPP_STRUCTURAL) {
            // Pointer targets are not followed here: an indirection may
            // reach any object, unless its address is one named object's
            // plus an offset (an element or member stays within its object).
            if (n->op == OP_DEREF) {
                if (ExprNode *off = namedObjectOffset(n->left, syms)) {
                    if (off->op != OP_ADDR) flags |= collectTargets(off, syms);
                    break;
                }
                flags |= 1;
            }
            n = n->left;
            continue;
        }
        if (n->op == OP_CALL) flags |= 2;
        flags |= collectTargets(n->right, syms);
        n = n->left;
    }
    return flags;
}

bool frameIn(const Symbol *s, const SymSet &other) {
    if (s->storage != 1 || s->owner == nullptr) return false;
    Symbol *frame = funcParamSym(s->owner);
    return frame != nullptr && other.count(frame) != 0;
}

bool fixedTarget(ExprNode *n) {
    if (n->op == OP_ID) return true;
    if (n->op != OP_DEREF) return false;
    ExprNode *a = n->left;
    while (a != nullptr && (a->op == OP_ADD || a->op == OP_SUB)) {
        if (isConstAddr(a->right)) {
            a = a->left;
        } else if (isConstAddr(a->left)) {
            a = a->right;
        } else {
            return false;
        }
    }
    return a != nullptr && a->op == OP_ADDR && a->left != nullptr && fixedTarget(a->left);
}

uint32_t opAssignOf(uint32_t op) {
    const int compound = ic_op_compound(static_cast<int>(op));
    return compound != OP_NONE ? static_cast<uint32_t>(compound) : static_cast<uint32_t>(OP_ASSIGN);
}

}  // namespace

// An address (&x or &x + k) used with a pointer takes the pointer's size:
// the two sizes are settled apart (the pointer with its targets, the address
// with its object) and may differ once the pointer graph is complete. The
// address is a link-time constant, written in either size.
void sizeAddressAs(ExprNode *addr, ExprNode *pointer) {
    if (!typeIsPointer(pointer->type) || !typeIsPointer(addr->type) || typeSize(pointer->type) == typeSize(addr->type))
        return;
    if (addr->op != OP_ADDR && !(addr->op == OP_ADD && addr->left->op == OP_ADDR && addr->right->op == OP_CONST)) return;
    TypeNode *sized = typeCopy(addr->type);
    TypeNode *p = typeUnqual(sized);
    if (p == nullptr || p->kind != TK_POINTER) return;
    p->size = typeSize(pointer->type);
    addr->type = sized;
    if (addr->op == OP_ADD) addr->left->type = sized;
    gen.treeChanged = true;
}

namespace {

bool isDataPointer(TypeNode *t) {
    TypeNode *u = typeUnqual(t);
    return u != nullptr && u->kind == TK_POINTER && !(u->inner != nullptr && typeUnqual(u->inner) != nullptr &&
                                                       typeUnqual(u->inner)->kind == TK_FUNCTION);
}

// An object in program space that a pointer may reach, for the address
// arithmetic below; none if the targets name no such object. An object at a
// fixed address (among them the stand-in for all of program memory) does
// not lie in the string table.
Symbol *programSpaceTarget(PointerInfo *info) {
    for (Symbol *s : pointerTargetSyms(info)) {
        if (s == nullptr || (s->flags & (SF_MEMBER_COPY | SF_ABSOLUTE)) || s->asmName == nullptr) continue;
        if (classifyPointer(nullptr, {s}, 0).flags == kPtrCode) return s;
    }
    return nullptr;
}

// The difference of the two forms of the address of an object in the
// string table, as a word.
ExprNode *tableFormsDifference(Symbol *object) {
    TypeNode *word = basicTypeFor(2, AC_UNSIGNED);
    ExprNode *narrow = newOpNode(OP_ADDR, newIdNode(object), nullptr);
    ExprNode *full = newOpNode(OP_ADDR, newIdNode(object), nullptr);
    TypeNode *sized = typeCopy(full->type);
    if (TypeNode *p = typeUnqual(sized); p != nullptr && p->kind == TK_POINTER) p->size = 2;
    full->type = sized;
    ExprNode *base = newOpNode(OP_SUB, convertTo(full, word), convertTo(narrow, word));
    base->type = word;
    return base;
}

// On Qel14E a one-byte program-space pointer counts from the string table
// itself while the two-byte form holds the full address with bit 15 set: the
// wide value is the offset plus the difference of the two forms of the
// address of an object in the table (the linker resolves it), bit 15 set.
ExprNode *widenTableOffset(ExprNode *r, Symbol *object, TypeNode *to) {
    TypeNode *word = basicTypeFor(2, AC_UNSIGNED);
    ExprNode *base = tableFormsDifference(object);
    ExprNode *sum = newOpNode(OP_ADD, convertTo(r, word), base);
    sum->type = word;
    ExprNode *mark = newConst(0x8000);
    mark->type = word;
    ExprNode *wide = newOpNode(OP_OR, sum, mark);
    wide->type = to;
    gen.treeChanged = true;
    return wide;
}

// The one-byte pointer inside a value widenTableOffset built, or null.
ExprNode *widenedTableOffset(ExprNode *r) {
    if (r->op != OP_OR || r->right == nullptr || r->right->op != OP_CONST || r->right->value != 0x8000) return nullptr;
    ExprNode *sum = r->left;
    if (sum == nullptr || sum->op != OP_ADD || sum->right == nullptr || sum->right->op != OP_SUB) return nullptr;
    ExprNode *x = sum->left;
    if (x != nullptr && x->op == OP_CONV && x->left != nullptr && typeSize(x->left->type) == 1) return x->left;
    return nullptr;
}

// The temporary of the null tests of the current function for a type. One
// serves every test of the function: each test's value is stored, tested
// and widened before the next test stores into it (a value with a test
// inside is worked out before it is stored). The same symbol is given in
// every preparation round, so its place settles.
std::map<Symbol *, std::vector<Symbol *>> &nullTestTemps() {
    static std::map<Symbol *, std::vector<Symbol *>> temps;
    return temps;
}

ExprNode *nullTestTemp(TypeNode *type) {
    if (gen.curFunc == nullptr) return nullptr;
    std::vector<Symbol *> &own = nullTestTemps()[gen.curFunc];
    for (Symbol *s : own)
        if (typesEqual(s->type, type)) return newIdNode(s);
    Symbol *s = newTempVar(type);
    if (s == nullptr) return nullptr;
    own.push_back(s);
    return newIdNode(s);
}

bool takesAddress(const ExprNode *n) {
    if (n == nullptr) return false;
    if (n->op == OP_ADDR) return true;
    return takesAddress(n->left) || takesAddress(n->right);
}

// A null pointer stays null in the wider form: the high bits that name the
// pointer's class go only on a value that is not null. A value read more
// than once (it may change or have effects) is stored into a temporary by
// the test, which runs first. The choice holds a plain number: a temporary
// of a pointer type that reaches nothing would be given the smallest
// pointer size.
ExprNode *keepNull(ExprNode *r, TypeNode *to, const std::function<ExprNode *(ExprNode *)> &widen) {
    ExprNode *v = r;
    ExprNode *tested = nullptr;
    // An address, and an address stepped through its object, is never null.
    if (r->op == OP_ADDR || ((r->op == OP_ADD || r->op == OP_SUB) && r->left != nullptr && r->left->op == OP_ADDR))
        return widen(r);
    if (r->op != OP_ID || nodeEffects(r) != 0) {
        // The temporary is a plain number, unless an address in the value
        // must be taken in the pointer's own form, or the value steps a
        // pointer (pointer arithmetic has no rules at a number's type when
        // its offset is wider than the pointer).
        bool stepped = (r->op == OP_ADD || r->op == OP_SUB) && typeIsPointer(r->type);
        TypeNode *kept = takesAddress(r) || stepped ? r->type : basicTypeFor(typeSize(r->type), AC_UNSIGNED);
        ExprNode *t = nullTestTemp(kept);
        if (t == nullptr) return widen(r);
        v = copyTree(t);
        tested = newOpNode(OP_ASSIGN, t, kept == r->type ? r : convertTo(r, kept));
        tested->type = kept;
    } else {
        tested = copyTree(v);
    }
    TypeNode *word = basicTypeFor(2, AC_UNSIGNED);
    ExprNode *test = newOpNode(OP_NE, tested, newTypedConst(0, v->type));
    ExprNode *wide = widen(v);
    wide->type = word;
    ExprNode *colon = newOpNode(OP_COLON, wide, newTypedConst(0, word));
    colon->type = word;
    ExprNode *pick = newOpNode(OP_COND, test, colon);
    pick->type = word;
    return convertTo(pick, to);
}

// The one-byte pointer inside a value keepNull built, taken out of it, or
// null (the value is left as it is).
ExprNode *takeNullKept(ExprNode *r) {
    ExprNode *c = r->op == OP_CONV ? r->left : r;
    if (c == nullptr || c->op != OP_COND || c->left == nullptr || c->right == nullptr) return nullptr;
    ExprNode *test = c->left;
    ExprNode *colon = c->right;
    if (test->op != OP_NE || test->left == nullptr || test->right == nullptr || test->right->op != OP_CONST ||
        test->right->value != 0 || colon->op != OP_COLON || colon->right == nullptr ||
        colon->right->op != OP_CONST || colon->right->value != 0)
        return nullptr;
    ExprNode **at = &test->left;
    // keepNull's temporary is a plain number: what it holds may have lost
    // its pointer type to that number's (a call's result, say).
    const bool viaTemp = (*at)->op == OP_ASSIGN;
    if (viaTemp) at = &(*at)->right;
    else if ((*at)->op != OP_ID) return nullptr;
    if ((*at)->op == OP_CONV && (*at)->left != nullptr && typeIsPointer((*at)->left->type)) at = &(*at)->left;
    ExprNode *x = *at;
    if (typeSize(x->type) != 1 || !(typeIsPointer(x->type) || (viaTemp && typeIsInteger(x->type)))) return nullptr;
    *at = nullptr;
    freeTree(r);
    return x;
}

}  // namespace

void nullTests_reset() { nullTestTemps().clear(); }

// The one-byte data pointer inside a value that resizePointerValue widened
// with the bits of its bank pair, or null.
ExprNode *widenedBankPointer(ExprNode *r) {
    if (r->op != OP_OR || r->right == nullptr || r->right->op != OP_CONST || (r->right->value & 0xFF) != 0 ||
        r->right->value < 0 || r->right->value > 0xFF00)
        return nullptr;
    ExprNode *x = r->left;
    if (x != nullptr && x->op == OP_CONV && x->left != nullptr && isDataPointer(x->left->type) &&
        typeSize(x->left->type) == 1)
        return x->left;
    return nullptr;
}

namespace {

// The targets of a pointer value; those of a pointer stepped or assigned
// are those of its object.
PointerInfo *valueTargets(const ExprNode *r) {
    const ExprNode *holder = r;
    while (holder != nullptr && holder->targets == nullptr) {
        if (holder->op == OP_SEQ) holder = holder->right;
        else if (holder->op == OP_POSTINC || holder->op == OP_ASSIGN) holder = holder->left;
        else break;
    }
    return holder != nullptr ? static_cast<PointerInfo *>(holder->targets) : nullptr;
}

// The inverse of widenTableOffset: a full program-space address less the
// difference of the two forms of an object in the table, a word whose low
// byte is the one-byte form.
ExprNode *narrowTableAddress(ExprNode *v, Symbol *object) {
    TypeNode *word = basicTypeFor(2, AC_UNSIGNED);
    ExprNode *base = tableFormsDifference(object);
    ExprNode *offset = newOpNode(OP_SUB, convertTo(v, word), base);
    offset->type = word;
    return offset;
}

}  // namespace

// A pointer value used as a pointer of another size. The low byte is the
// same in the one- and the two-byte form: a two-byte pointer is cut to it, and
// a one-byte pointer gets the high byte the two-byte form holds for its
// targets: 0x80 for program space (the low byte counting from the string
// table's base in both forms), the bank pair for data memory. On Qel14E the
// two forms of a program-space pointer differ (see widenTableOffset).
ExprNode *resizePointerValue(ExprNode *r, TypeNode *to) {
    uint32_t from = typeSize(r->type), want = typeSize(to);
    if (from == want || from == 0 || want == 0 || from > 2 || want > 2) return r;
    if (want < from) {
        // A pointer widened here and cut again is the pointer.
        if (ExprNode *x = takeNullKept(r)) {
            x->type = to;
            gen.treeChanged = true;
            return x;
        }
        // A program-space offset widened here and cut again is the offset.
        if (ExprNode *x = widenedTableOffset(r)) {
            r->left->left->left = nullptr;
            freeTree(r);
            x->type = to;
            gen.treeChanged = true;
            return x;
        }
        // So is a data pointer widened with its bank bits.
        if (ExprNode *x = widenedBankPointer(r)) {
            r->left->left = nullptr;
            freeTree(r);
            x->type = to;
            gen.treeChanged = true;
            return x;
        }
        // On Qel14E any other program-space pointer cut to one byte counts
        // from the string table again (its low byte is that of the full
        // address); a null one stays 0.
        PointerInfo *info = valueTargets(r);
        if ((gen.mFlags & MF_QEL14E) && info != nullptr && r->op != OP_CONST) {
            (void)pointerSize(info, r->type);
            if (info->classFlags & kPtrCode) {
                if (Symbol *object = programSpaceTarget(info)) {
                    gen.treeChanged = true;
                    ExprNode *cut = keepNull(r, to, [&](ExprNode *v) { return narrowTableAddress(v, object); });
                    return typeSize(cut->type) == want ? cut : convertTo(cut, to);
                }
            }
        }
        return convertTo(r, to);
    }
    uint32_t high = 0;
    Symbol *tableObject = nullptr;
    if (PointerInfo *info = valueTargets(r)) {
        (void)pointerSize(info, r->type);
        uint32_t flags = info->classFlags;
        if (flags & kPtrCode) {
            if (gen.mFlags & MF_QEL14E) tableObject = programSpaceTarget(info);
            high = 0x80;
        } else if (flags & kPtrBankPairs) high = static_cast<uint32_t>(__builtin_ctz(flags & kPtrBankPairs));
    }
    auto widen = [&](ExprNode *v) {
        if (tableObject != nullptr) return widenTableOffset(v, tableObject, to);
        ExprNode *wide = convertTo(v, basicTypeFor(2, AC_UNSIGNED));
        if (high != 0) {
            ExprNode *k = newConst(static_cast<int32_t>(high << 8));
            k->type = basicTypeFor(2, AC_UNSIGNED);
            wide = newOpNode(OP_OR, wide, k);
        }
        wide->type = to;
        return wide;
    };
    gen.treeChanged = true;
    if (high == 0 && tableObject == nullptr) return widen(r);
    return keepNull(r, to, widen);
}


bool operandsOverlap(ExprNode *n) {
    if (n->flags & 0x200) return true;
    if ((n->flags & 0x400) || ic_op_arity(static_cast<int>(n->op)) != OPP_BINARY) return false;
    SymSet left;
    SymSet right;
    unsigned lf = collectTargets(n->left, left);
    unsigned rf = collectTargets(n->right, right);
    auto answer = [&](bool v) {
        n->flags |= v ? 0x200 : 0x400;
        return v;
    };
    // A side that names no object and reads through no pointer touches
    // nothing the other side could; otherwise an unknown pointer on either
    // side may reach anything the other names.
    if ((left.empty() && !(lf & 1)) || (right.empty() && !(rf & 1))) return answer(false);
    if ((lf & 1) || (rf & 1)) return answer(true);
    if (left.empty() || right.empty()) return answer(false);
    if ((lf & 4) && (rf & 2)) return answer(true);
    bool anyFrame = false;
    for (Symbol *s : left) {
        if (right.count(s) != 0 || frameIn(s, right)) return answer(true);
        if (s->flags & 0x8000) anyFrame = true;
    }
    if (anyFrame) {
        for (Symbol *t : right) {
            if (frameIn(t, left)) return answer(true);
        }
    }
    return answer(false);
}

ExprNode *simplifyAssign(ExprNode *n, bool valueUsed) {
    ExprNode *l = n->left;
    ExprNode *r = n->right;
    // An address stored into a pointer takes the pointer's size, which may
    // have been settled after the assignment was built (a parameter).
    if (r->op == OP_ADDR && typeIsPointer(l->type) && typeIsPointer(r->type) &&
        typeSize(l->type) != typeSize(r->type)) {
        r->type = l->type;
        gen.treeChanged = true;
    }
    // An address plus a computed offset stored into a wider pointer: the
    // address is taken in the wider form and the offset added at its width.
    if (gen.pointGraphCompleted && r->op == OP_ADD && r->left != nullptr && r->left->op == OP_ADDR &&
        r->right != nullptr && r->right->op != OP_CONST && isDataPointer(l->type) && isDataPointer(r->type) &&
        typeSize(l->type) == 2 && typeSize(r->type) == 1 && typeSize(r->right->type) == 1) {
        TypeNode *sized = typeCopy(r->left->type);
        if (TypeNode *p = typeUnqual(sized); p != nullptr && p->kind == TK_POINTER) {
            p->size = 2;
            r->left->type = sized;
            r->right = convertTo(r->right, basicTypeFor(2, typeArith(r->right->type) == AC_SIGNED ? AC_SIGNED
                                                                                                   : AC_UNSIGNED));
            r->type = l->type;
            gen.treeChanged = true;
        }
    }
    // A pointer of another size (the two sizes settled apart).
    if (gen.pointGraphCompleted && r->op != OP_ADDR && r->op != OP_CONV && isDataPointer(l->type) &&
        isDataPointer(r->type) && typeSize(l->type) != typeSize(r->type) &&
        !(r->op == OP_ADD && r->left != nullptr && r->left->op == OP_ADDR && r->right != nullptr &&
          r->right->op == OP_CONST)) {
        n->right = r = resizePointerValue(r, l->type);
    }
    // A pointer widened by a conversion and stored into a pointer of its
    // own size is stored as it is.
    if (r->op == OP_CONV && r->left != nullptr && typeIsPointer(l->type) && typeIsPointer(r->type) &&
        typeIsPointer(r->left->type) && typeSize(r->left->type) == typeSize(l->type) &&
        typeSize(r->type) != typeSize(l->type)) {
        n->right = r->left;
        freeNode(r->right);
        dropNode(r);
        gen.treeChanged = true;
        return n;
    }
    // x = x.
    if (treeEqual(l, r) && nodeEffects(l) == 0) {
        freeTree(r);
        dropNode(n);
        return l;
    }
    // x = (y = v) and x = (y op= v) of a value wider than a byte: the inner
    // assignment first; then x takes the constant v, or y read back where
    // it lies. The sequence then moves out of the assignment, so each store
    // is a plain one.
    {
        ExprNode **at = &n->right;
        if ((*at)->op == OP_CONV && (*at)->left != nullptr) at = &(*at)->left;
        ExprNode *a = *at;
        bool compound = ic_op_plain(static_cast<int>(a->op)) != OP_NONE;
        if ((a->op == OP_ASSIGN || compound) && typeSize(a->type) >= 2 && a->left->op != OP_BITFIELD) {
            ExprNode *value = nullptr;
            if (!compound && (a->right->op == OP_CONST || a->right->op == OP_FCONST) &&
                typesEqual(a->right->type, a->type)) {
                value = copyTree(a->right);
            } else if (nodeEffects(a->left) == 0) {
                value = copyTree(a->left);
            }
            if (value != nullptr) {
                ExprNode *s = newOpNode(OP_SEQ, a, value);
                s->type = a->type;
                *at = s;
                gen.treeChanged = true;
                return n;
            }
        }
    }
    // A wider integer or a float stored into a bit: the bit is set when the
    // value is not zero.
    if (typeArith(n->type) == AC_BIT && typeSize(n->type) == 0 && r->op == OP_CONV && r->left != nullptr &&
        typeSize(r->left->type) >= 2 && !typeIsPointer(r->left->type) &&
        (typeArith(r->left->type) == AC_SIGNED || typeArith(r->left->type) == AC_UNSIGNED ||
         typeArith(r->left->type) == AC_FLOAT)) {
        ExprNode *x = r->left;
        freeNode(r->right);
        dropNode(r);
        n->right = newOpNode(OP_NE, x, newTypedConst(0, x->type));
        gen.treeChanged = true;
        return n;
    }
    sizeAddressAs(r, l);
    // A pointer converted to another pointer type and stored into a pointer
    // of its own size: the bytes are copied as they are.
    if (r->op == OP_CONV && r->left != nullptr && typeIsPointer(l->type) && typeIsPointer(r->type) &&
        typeIsPointer(r->left->type) && typeSize(r->left->type) == typeSize(l->type) &&
        typeSize(r->type) != typeSize(l->type)) {
        n->right = r->left;
        freeNode(r->right);
        dropNode(r);
        gen.treeChanged = true;
        return n;
    }
    // A conversion that keeps the size of the source: the bytes are stored
    // as they are. A value read from the store keeps the destination's type
    // (sc = uc read wider is extended by its sign): a constant or an object
    // is taken in that type instead, anything else keeps its conversion.
    if (r->op == OP_CONV && r->left != nullptr) {
        ExprNode *y = r->left;
        if (typeSize(y->type) == typeSize(n->type) && typeArith(y->type) != AC_FLOAT &&
            typeArith(n->type) != AC_FLOAT && !typeIsPointer(n->type) && !typeIsPointer(r->type) &&
            typeSize(y->type) != 0 && typeArith(y->type) != AC_NONE && l->op != OP_BITFIELD) {
            bool recast = valueUsed && typeArith(n->type) != typeArith(y->type);
            if (recast && (typeIsPointer(y->type) || (y->op != OP_CONST && y->op != OP_ID && y->op != OP_DEREF)))
                return n;
            if (recast) {
                y->type = n->type;
                if (y->op == OP_CONST) y->value = fitValue(y->value, y->type);
            } else {
                n->type = y->type;
                l->type = y->type;
            }
            n->right = y;
            freeNode(r->right);
            dropNode(r);
            gen.treeChanged = true;
            return n;
        }
        if (y->op == OP_CONV && typeSize(y->type) == typeSize(r->type)) {
            uint8_t a = typeArith(y->type);
            uint8_t b = typeArith(r->type);
            if ((a == AC_SIGNED || a == AC_UNSIGNED) && (b == AC_SIGNED || b == AC_UNSIGNED)) {
                n->right = y;
                freeNode(r->right);
                dropNode(r);
                gen.treeChanged = true;
                return n;
            }
        }
    }
    // x = x op y becomes x op= y. The op-assign computes in the target's
    // type: an operator whose result depends on the class of its operands
    // (">>", "/") keeps its form when it computes in another class of the
    // target's size (a same-size conversion dropped under the source).
    uint32_t rp = ic_op_props(static_cast<int>(r->op));
    if (fixedTarget(l) && (rp & OPP_ARITH) && (rp & OPP_ARITY) == OPP_BINARY && !operandsOverlap(r) &&
        typeSize(r->type) == typeSize(l->type) &&
        ((rp & OPP_LOW_BITS) || typeArith(r->type) == typeArith(l->type))) {
        ExprNode *src = nullptr;
        if (treeEqual(r->left, l)) {
            src = r->right;
            freeTree(r->left);
        } else if ((rp & OPP_COMMUTATIVE) && treeEqual(r->right, l)) {
            src = r->left;
            freeTree(r->right);
        }
        if (src != nullptr) {
            n->op = opAssignOf(r->op);
            n->right = src;
            dropNode(r);
            n->height = src->height + 1;
            gen.treeChanged = true;
            return n;
        }
        ExprNode *bare = skipConv(r);
        if (!isConstAddr(bare) && canSplitAssign(n) && nodeEffects(l) == 0 && !operandsOverlap(n) &&
            opAssignOf(r->op) != OP_ASSIGN) {
            ExprNode *first = newOpNode(OP_ASSIGN, l, r->left);
            ExprNode *second = newOpNode(opAssignOf(r->op), copyTree(l), r->right);
            dropNode(r);
            dropNode(n);
            ExprNode *s = newOpNode(OP_SEQ, first, second);
            s->height = second->height + 1;
            return s;
        }
    }
    // A bit-field constant keeps to the field.
    if (l->op == OP_BITFIELD && r->op == OP_CONST) {
        uint32_t mask = nodeMask(l);
        uint32_t v = static_cast<uint32_t>(r->value);
        if ((v & ~mask) != 0) {
            r->value = static_cast<int32_t>(v & mask);
            gen.treeChanged = true;
            // Only a constant of the source: one the optimiser put in place of a
            // variable is the variable's value, cut as any other.
            if (gen.warnLevel <= 0 && !(r->flags & 0x40)) gen.pendingWarning = kMsgBitfieldConst;
        }
        return n;
    }
    // x = ~x.
    if (r->op == OP_COMPL && nodeEffects(r->left) == 0 && treeEqual(r->left, l) && !typeIsPointer(n->type) &&
        typeArith(n->type) != AC_FLOAT) {
        freeTree(r);
        ExprNode *k = newConst(-1);
        k->type = n->type;
        k->value = fitValue(-1, n->type);
        n->right = k;
        n->op = OP_ASG_XOR;
        gen.treeChanged = true;
        return n;
    }
    // Rotates of an unsigned variable.
    if (typeArith(l->type) == AC_UNSIGNED && !typeIsPointer(l->type) && nodeEffects(l) == 0 &&
        (r->op == OP_ADD || r->op == OP_XOR || r->op == OP_OR)) {
        ExprNode *a = r->left;
        ExprNode *b = r->right;
        bool pair = (a->op == OP_SHL && b->op == OP_SHR) || (a->op == OP_SHR && b->op == OP_SHL);
        // The right shift must bring in zeros.
        ExprNode *down = a->op == OP_SHR ? a : b;
        if (pair && typeArith(down->type) == AC_UNSIGNED && a->right->op == OP_CONST && b->right->op == OP_CONST &&
            static_cast<uint32_t>(a->right->value + b->right->value) == typeSize(n->type) * 8 &&
            treeEqual(a->left, l) && treeEqual(b->left, l)) {
            ExprNode *kept = b->right->value < a->right->value ? b : a;
            // Only the rotates the code rules have: any count of a byte,
            // one bit or a byte swap of a 2-byte value, one bit of more.
            const uint32_t size = typeSize(n->type);
            const int32_t k = kept->right->value;
            if (!(size == 1 || k == 1 || (size == 2 && k == 8))) return n;
            ExprNode *count = kept->right;
            kept->right = nullptr;
            n->op = kept->op == OP_SHL ? OP_SHL_ASSIGN_INT : OP_SHR_ASSIGN_INT;
            freeTree(r);
            n->right = count;
            gen.treeChanged = true;
            return n;
        }
    }
    return n;
}
