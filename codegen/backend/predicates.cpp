#include "predicates.h"

#include <cstring>
#include <string>

#include "alert.h"
#include "asmwriter.h"
#include "exprnode.h"
#include "icode.h"
#include "symtypes.h"
#include "targetnames.h"

namespace {

enum : unsigned { kMsgBadPredicate = 689, kMsgDelayTooLong = 1274, kMsgDelayNotConst = 1387, kMsgNullTarget = 1088 };

// Delay limits: what the delay escape can write.
constexpr uint32_t kNoLoop = 6, kOneLoop = 1792, kTwoLoop = 197120, kThreeLoop = 50659840;

const TypeNode *unqual(const TypeNode *t) { return (t && t->kind == 4 && t->inner) ? t->inner : t; }
uint32_t size(const ExprNode *n) {
    if (!n || !n->type) return 0;
    const TypeNode *t = n->type;
    if (t->kind == 4 && t->size == 0 && t->inner) t = t->inner;
    return t->size;
}
int cls(const ExprNode *n) {
    const TypeNode *t = n ? unqual(n->type) : nullptr;
    return t ? t->arith : 0;
}
bool isPointer(const ExprNode *n) {
    const TypeNode *t = n ? unqual(n->type) : nullptr;
    return t && t->kind == 1;
}
bool isFunction(const ExprNode *n) {
    const TypeNode *t = n ? unqual(n->type) : nullptr;
    return t && t->kind == 2;
}
uint32_t quals(const ExprNode *n) { return (n && n->type && n->type->kind == 4) ? n->type->qualifiers : 0; }
bool isVolatile(const ExprNode *n) { return quals(n) & 0x2; }
bool isConstOrFar(const ExprNode *n) { return quals(n) & 0x80004; }
bool isIntConst(const ExprNode *n) { return n && n->op == OP_CONST; }
int32_t k(const ExprNode *n) { return n ? n->value : 0; }
const ExprNode *L(const ExprNode *n) { return n ? n->left : nullptr; }
const ExprNode *R(const ExprNode *n) { return n ? n->right : nullptr; }
bool nameIs(const ExprNode *n, const char *name) {
    return n && n->sym && n->sym->name && std::strcmp(n->sym->name, name) == 0;
}
bool endsWith(const char *s, const char *tail) {
    size_t a = std::strlen(s), b = std::strlen(tail);
    return a >= b && std::strcmp(s + a - b, tail) == 0;
}
RegionFacts region(const Symbol *s) {
    PredicateHooks &h = predicateHooks();
    return (s && h.symRegion) ? h.symRegion(s) : RegionFacts{};
}
bool target(const ExprNode *n, uint32_t &flags) {
    PredicateHooks &h = predicateHooks();
    flags = 0;
    return n && h.targetFlags && h.targetFlags(n, flags);
}
unsigned bitCount(uint32_t v) {
    unsigned c = 0;
    for (; v; v &= v - 1) ++c;
    return c;
}
// The bit-field member reached down the left children from n.
const Symbol *bitfieldBelow(const ExprNode *n) {
    for (; n; n = n->left) {
        if (n->op == OP_BITFIELD) return n->bitfield;
        if (ic_op_arity(static_cast<int>(n->op)) == OPP_LEAF) return nullptr;
    }
    return nullptr;
}
bool delayWithin(const ExprNode *n, uint32_t limit, bool report) {
    const ExprNode *r = R(n);
    if (!isIntConst(r)) {
        if (report) alert_report_once(kMsgDelayNotConst);
        return false;
    }
    uint32_t v = static_cast<uint32_t>(r->value);
    if (v > limit) {
        if (report) alert_report_once(kMsgDelayTooLong, static_cast<unsigned long>(kThreeLoop));
        return false;
    }
    return true;
}
// A REG node with one of the registers, or an ID kept in one of them.
bool hasReg(const ExprNode *n, unsigned lo, unsigned hi) {
    if (!n) return false;
    if (n->op == OP_REG) return static_cast<unsigned>(n->value) >= lo && static_cast<unsigned>(n->value) <= hi;
    PredicateHooks &h = predicateHooks();
    if (n->op == OP_ID && n->sym && (n->sym->locFlags & 0x2) && h.symRegister) {
        unsigned r = h.symRegister(n->sym);
        return r >= lo && r <= hi;
    }
    return false;
}
bool retcopyQualifies(const Symbol *s) {
    PredicateHooks &h = predicateHooks();
    if (!s || !h.curFunc || !h.funcParamSym) return false;
    const Symbol *param = h.funcParamSym(h.curFunc);
    if (!param) return false;
    if (s == param) return true;
    return (s->flags & 0x4000) && h.symOffset && static_cast<int16_t>(h.symOffset(s)) == static_cast<int16_t>(h.symOffset(param));
}
// A structure assignment that the copy rules cannot do in place: one side
// reached through a pointer or an index, a member of a larger object, or a
// source in program memory (3 bytes and up). It becomes a call of the
// run-time copy routine with the two addresses.
bool structCopyCall(const ExprNode *n) {
    if (!n || n->op != OP_ASSIGN) return false;
    const TypeNode *t = unqual(n->type);
    if (!t || t->kind != TK_STRUCT) return false;
    const ExprNode *l = n->left, *r = n->right;
    uint32_t sz = size(n);
    if (!l || !r || sz < 3 || sz > 255) return false;
    // A call result has no address to hand on.
    if (r->op == OP_CALL) return false;
    if (isConstOrFar(r)) return true;
    if (sz <= 4) return false;
    // The byte-by-byte rules (five and six bytes) take any object at a
    // link-time address; the loops take named objects.
    auto linkAddr = [](const ExprNode *a) {
        while (a && a->op == OP_ADD && a->right && a->right->op == OP_CONST) a = a->left;
        return a && a->op == OP_ADDR && a->left && a->left->op == OP_ID;
    };
    auto direct = [&](const ExprNode *x) {
        return x->op == OP_ID || (sz <= 6 && x->op == OP_DEREF && linkAddr(x->left));
    };
    return !(direct(l) && direct(r));
}
// A structure assignment of more than 255 bytes (only linear memory holds
// one): every form is copied by the run-time routine with a two-byte count.
bool bigCopyCall(const ExprNode *n) {
    if (!n || n->op != OP_ASSIGN) return false;
    const TypeNode *t = unqual(n->type);
    if (!t || t->kind != TK_STRUCT || size(n) <= 255) return false;
    return n->left && n->right && n->right->op != OP_CALL;
}
bool isShift(const ExprNode *n) { return n && (n->op == OP_SHL || n->op == OP_SHR); }
bool treeEq(const ExprNode *a, const ExprNode *b) {
    PredicateHooks &h = predicateHooks();
    return h.treeEqual && h.treeEqual(a, b);
}
bool useSwapf(const ExprNode *n) {
    if (n && n->op == OP_ASSIGN) {
        const ExprNode *r = R(n);
        if (!r || !(r->op == OP_ADD || r->op == OP_XOR || r->op == OP_OR)) return false;
        if (!isShift(r->left) || !isShift(r->right) || !treeEq(r->left->left, L(n))) return false;
        n = r;
    }
    if (!n || !isShift(n->left) || !isShift(n->right) || size(n) != 1) return false;
    return n->left->op != n->right->op && treeEq(n->left->left, n->right->left);
}
bool overlap(const ExprNode *n) {
    PredicateHooks &h = predicateHooks();
    return !h.operandsOverlap || h.operandsOverlap(n);  // unknown: assume they may overlap
}
bool sameBank(const ExprNode *n, uint32_t bytes) {
    if (cls(n) == 3 || size(n) != bytes || !L(n) || !R(n) || !L(n)->sym || !R(n)->sym) return false;
    RegionFacts a = region(L(n)->sym), b = region(R(n)->sym);
    return a.exists && b.exists && a.bank == b.bank;
}
bool conv(const ExprNode *n, uint32_t sn, uint32_t sl, int cl) {
    return size(n) == sn && size(L(n)) == sl && cls(L(n)) == cl && cls(n) != 3;
}
bool ctrl(const ExprNode *n, bool atZero) {
    PredicateHooks &h = predicateHooks();
    if (!n || n->op != OP_ID || !n->sym || !(quals(n) & 0x100) || !(n->sym->flags & 0x80) || !h.symAddress) return false;
    return (h.symAddress(n->sym) == 0) == atZero;
}

}  // namespace

PredicateHooks &predicateHooks() {
    static PredicateHooks h;
    return h;
}

bool smallConstData() {
    AsmWriter &w = asmwriter();
    if (w.absInCode || w.longStringPointers) return false;
    return stringTableFits();
}

int evalPredicate(const ExprNode *n, unsigned id) {
    PredicateHooks &h = predicateHooks();
    const ExprNode *l = L(n), *r = R(n);
    const Symbol *sym = n ? n->sym : nullptr;
    const Symbol *callee = n ? n->callee : nullptr;
    int32_t v = k(n);
    uint32_t tf = 0;
    switch (id) {
    case 1: return size(n) == 1;
    case 2: return l && size(l) == 1;
    case 3: { const TypeNode *t = n ? unqual(n->type) : nullptr; return t && t->kind == 5 && t->arith == 4; }
    case 4: return size(n) > 1;
    case 5: return n && n->op == OP_ID && sym && (sym->locFlags & 0x800);
    case 6: return nameIs(n, "__nop");
    case 7: return nameIs(n, "__delay");
    case 8: return delayWithin(n, kNoLoop, false);
    case 9: return delayWithin(n, kOneLoop, false);
    case 10: return delayWithin(n, kTwoLoop, false);
    case 11: return delayWithin(n, kThreeLoop, true);
    case 12: return size(n) == size(l) && cls(n) != 3 && cls(l) != 3 && cls(n) && cls(l);
    case 13: return size(n) == 2;
    case 14: return l && r && retcopyQualifies(l->sym) && retcopyQualifies(r->sym);
    case 15:
        if (n && n->op == OP_ID)
            return sym && (sym->flags & (0x80 | 0x10000)) && ((sym->locFlags & 0x10) || isVolatile(n));
        return isVolatile(n);
    case 16: return size(n) == 3;
    case 17: return size(n) == 4;
    case 18: return cls(n) != 3 && size(n) == 4;
    case 19: return cls(n) != 3 && size(n) == 3;
    // A copy through FSR reaches data memory only: a source in program
    // memory (a const object) is not copied by it.
    case 20: return !isConstOrFar(n) && !(r && isConstOrFar(r)) && size(n) >= 5 && size(n) <= 255;
    case 21:
        if (!n) return false;
        if (n->op == OP_ID) return sym && !(sym->locFlags & 0x2) && region(sym).exists && region(sym).bank == -1;
        if (n->op == OP_CALL) {
            const Symbol *p = (callee && h.funcParamSym) ? h.funcParamSym(callee) : nullptr;
            return p && region(p).exists && region(p).bank == -1;
        }
        if (n->op == OP_DEREF && l && h.targetSymbol) {
            const Symbol *t = h.targetSymbol(l);
            return t && region(t).exists && region(t).bank == -1;
        }
        return false;
    case 22: { const Symbol *b = n ? n->bitfield : nullptr; return b && h.bitWidth && h.bitWidth(b) == 1; }
    case 23: return !isVolatile(n) && !overlap(n);
    case 24: return l && l->op == OP_ID && r && r->left && r->left->op == OP_ID && l->sym == r->left->sym;
    case 25: return cls(n) != 3;
    case 26: case 27: case 28: case 29: case 30: case 31: case 32: case 33: {
        const Symbol *b = bitfieldBelow(n);
        return b && h.bitOffset && h.bitOffset(b) == id - 26;
    }
    case 34: return size(n) == 1 && size(l) == 2;
    case 35: return isPointer(n) && target(n, tf) && (tf & 0x7ffff) == 0x40000;
    case 36: return target(n, tf) && !(tf & 0x40000) && (tf & (0x3ffff | 0x200000));
    case 37: return cls(n) == 4;
    case 38: return cls(n) == 2 && size(n) == 1;
    case 39: return cls(n) == 1 && size(n) == 1;
    case 40: return v >= 1 && v <= 255;
    case 41: return (static_cast<uint32_t>(v) & ~0xff00u) == 0;
    case 42: return (static_cast<uint32_t>(v) & ~0xff0000u) == 0;
    case 43: return (static_cast<uint32_t>(v) & ~0xff000000u) == 0;
    case 44: return v == 256;
    case 45: return v == 65536;
    case 46: return v == 16777216;
    case 47: return isFunction(n);
    case 48: return smallConstData();
    case 49: return cls(l) == 1 && size(l) == 1;
    case 50: return size(l) == 2;
    case 51: return cls(l) == 2 && size(l) == 1;
    case 52: return size(l) == 3;
    case 53: return size(l) == 4;
    case 54: return cls(l) == 1 && size(l) == 2;
    case 55: return size(l) == 3;
    case 56: return cls(l) == 2 && size(l) == 2;
    case 57: return cls(l) == 2 && size(l) == 3;
    case 58: return cls(l) == 2 && size(l) == 4;
    case 59: return size(l) == 4;
    case 60:
        if (!n) return false;
        if (n->op == OP_DEREF) {
            // Through a link-time address (&x or &x + k): where x lives.
            const ExprNode *a = l;
            if (a && a->op == OP_ADD && a->right && a->right->op == OP_CONST) a = a->left;
            if (a && a->op == OP_ADDR && a->left && a->left->op == OP_ID) {
                const Symbol *o = a->left->sym;
                return o && o->storage != 1 && o->storage != 2 && region(o).exists && region(o).space == 0;
            }
            return target(l, tf) && (tf & 0x40000);
        }
        if (n->op == OP_ID || (n->op == OP_ADDR && l && l->op == OP_ID)) {
            // An object in program space, or (for "&U") the address of one.
            const Symbol *o = n->op == OP_ID ? sym : l->sym;
            return o && !(o->locFlags & 0x4) && o->storage != 1 && o->storage != 2 && region(o).exists &&
                   region(o).space == 0;
        }
        return false;
    case 61:
        if (!sym || !sym->name) return false;
        for (const char *t : {"___abdiv", "___lbdiv", "___lbmod", "___abmod", "___bmul"})
            if (endsWith(sym->name, t)) return true;
        return false;
    case 62: return callee && (callee->locFlags & 0x8000000);
    case 63:
        if (!n || n->op != OP_CALL || !l || l->op != OP_DEREF || !callee || !(callee->flags & 0x80) ||
            !(callee->flags & 0x400) || !h.symAddress || h.symAddress(callee) != 0 || !h.pointGraphCompleted)
            return false;
        // A call through a pointer that is only ever null passes nothing and
        // wants no result (the simplifier makes it so): it goes through the
        // function-pointer table to the null entry like any other call.
        if (size(n) == 0 && r && r->op == OP_CALLARGS && vec_size(r->children) == 0) return false;
        if (h.addrOfName) {
            const char *name = h.addrOfName(l);
            if (name) alert_report_once(kMsgNullTarget, name);
        }
        return true;
    case 64: return callee && (callee->locFlags & 0x100);
    case 65: return sym && (sym->locFlags & 0x28000000) == 0x20000000;
    case 66: return size(n) == 1;
    case 67: return ctrl(n, false);
    case 68: return ctrl(n, true);
    case 69: return cls(n) == 2 && size(n) == 4;
    case 70: return cls(n) == 1 && size(n) == 4;
    case 71: return conv(n, 4, 1, 1);
    case 72: return conv(n, 4, 3, 1);
    case 73: return conv(n, 4, 2, 1);
    case 74: return conv(n, 4, 2, 2);
    case 75: return conv(n, 4, 3, 2);
    case 76: return cls(n) == 3 && size(n) == 4 && cls(l) == 3 && size(l) == 3;
    case 77: return cls(n) == 2 && size(n) == 3;
    case 78: return cls(n) == 1 && size(n) == 3;
    case 79: return conv(n, 3, 1, 1);
    case 80: return conv(n, 3, 2, 1);
    case 81: return conv(n, 3, 2, 2);
    case 82: return cls(n) == 3 && size(n) == 3 && cls(l) == 3 && size(l) == 2;
    case 83: return cls(n) == 3 && size(n) == 3 && cls(l) == 3 && size(l) == 4;
    case 84: return cls(l) != 3 && size(n) == 3 && size(l) == 4 && cls(n) != 3;
    case 85: return cls(l) != 3 && size(n) == 2 && size(l) == 4;
    case 86: return cls(l) != 3 && size(n) == 1 && size(l) == 4;
    case 87: return cls(l) != 3 && size(n) == 2 && size(l) == 3;
    case 88: return cls(l) != 3 && size(n) == 1 && size(l) == 3;
    case 89: {
        if (size(n) != 1 || !l || l->op != OP_ID || !r || !isShift(r->left)) return false;
        const ExprNode *s = r->left;
        if (!s->left || s->left->op != OP_ID || s->left->sym != l->sym) return false;
        const ExprNode *c = r->right;
        if (isIntConst(c)) return s->op == OP_SHR ? c->value == 128 : c->value == 1;
        if (c && c->op == OP_CONV) return s->op == OP_SHL;
        return true;
    }
    case 90: return useSwapf(n);
    case 91: {
        if (!isPointer(n) || !target(l, tf)) return false;
        uint32_t m = tf & 0x5ffff;
        return bitCount(m) == 1 && m < 0x10000;
    }
    case 92: {
        if (!sym || (sym->locFlags & 0x4)) return false;
        if (h.family == kQel12 && (quals(n) & 0x100)) return false;
        RegionFacts g = region(sym);
        if (g.exists && (g.flags & 0x10)) return false;
        if (n->op == OP_ID && (sym->storage == 1 || sym->storage == 2)) return true;
        if (h.family == kQel14E && g.exists && std::strcmp(g.name, "BIGRAM") == 0) return false;
        return g.exists && g.space == 1;
    }
    case 93: return sym && region(sym).exists && (region(sym).flags & 0x4);
    case 94: return 1;
    case 95: return !isVolatile(n) && size(n) == 2;
    case 96: return !isVolatile(n) && cls(n) != 3 && size(n) == 3;
    case 97: return !isVolatile(n) && cls(n) != 3 && size(n) == 4;
    case 98: return size(l) < size(n) && size(l) == 1 && cls(l) == 1 && cls(n) != 3;
    case 99: return !overlap(n);
    case 100: return size(n) == 4 && !isVolatile(n) && !overlap(n);
    case 101: return sameBank(n, 4);
    case 102: return sameBank(n, 3);
    case 103: return v >= -256 && v <= -1;
    case 104: return (v & 0xff) == 0;
    case 105: return cls(n) == 2 && size(n) == 2;
    case 106: return cls(n) == 1 && size(n) == 2;
    case 107: return n && l && isPointer(l);
    case 108: return (static_cast<uint32_t>(v) & ~0xff00u) == 0 && bitCount(static_cast<uint32_t>(v)) == 1;
    case 109: return bitCount(static_cast<uint32_t>(v)) == 1;
    case 110: {
        uint32_t bits = size(n) * 8;
        uint32_t mask = bits >= 32 ? 0xffffffffu : ((1u << bits) - 1);
        return bitCount(~static_cast<uint32_t>(v) & mask) == 1;
    }
    case 111: return hasReg(n, 1, 1);
    case 112: return hasReg(n, 27, 28);
    case 113: return hasReg(n, 8, 11);
    case 114: return hasReg(n, 19, 20);
    case 115: return hasReg(n, 23, 23);
    case 116: return hasReg(n, 25, 25);
    case 117: {
        RegionFacts g = region(sym);
        return g.exists && !isConstOrFar(n) && (size(n) > 4 || (g.flags & 0x10));
    }
    case 118: return isPointer(n) && target(n, tf) && (tf & 0x40000);
    case 119: case 120: case 121: case 122: case 123: return size(n) == id - 117;
    case 124: return !isPointer(n) && !isPointer(l) && size(l) < size(n) && cls(l) == 2 && cls(n) != 3;
    case 125: return size(l) < size(n) && cls(l) == 2 && cls(n) != 3;
    case 126: return n && isPointer(n);
    case 127: return static_cast<uint32_t>(v) < 16;
    case 128: return n && (n->op == OP_FCONST ? n->fvalue == 0.0 : v == 0);
    case 129: return size(n) == 3 && cls(n) == 3;
    case 130: return cls(n) == 3 && size(n) == 4;
    case 131: return h.nodeEffects && h.nodeEffects(n);
    case 132: return v >= -32 && v <= 31;
    case 133: return cls(l) == 3;
    // An object in the linear memory of Qel14E: it spans banks, so no banked
    // operand reaches its bytes by name; they are reached through fsr0.
    case 134: {
        if (h.family != kQel14E) return false;
        const ExprNode *o = n;
        while (o && (o->op == OP_DEREF || o->op == OP_ADDR || o->op == OP_ADD)) o = o->left;
        const Symbol *s = o && o->op == OP_ID ? o->sym : nullptr;
        if (!s || (s->locFlags & 0x2)) return false;
        RegionFacts g = region(s);
        return g.exists && (g.flags & 0x10);
    }
    case 135: return structCopyCall(n);
    case 136: case 137: return size(n) == id - 129;
    case 138: return n && n == predicateHooks().storeTarget;
    case 139: return bigCopyCall(n);
    default:
        alert_report(kMsgBadPredicate, id <= kPredicateLast ? qeltarget::kPredicateNames[id] : std::to_string(id).c_str());
        return 0;
    }
}
