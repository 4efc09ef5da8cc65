// Splitting statements that no code rule covers as they stand.
//
// The rules cover an operator whose two operands each need the indirect
// register, or a run-time routine, only in some shapes: an array element
// indexed by a call (a byte modulo) combined with a value read through a
// pointer, a long stored through an address that needs a call, a call
// result widened into an element. Such a statement is split: a part of its
// value is worked out into a temporary in a statement of its own, and the
// statement reads the temporary. C leaves the order in which the operands of
// one expression are worked out open, and the statements reaching here have
// no "&&", "||", "?" or comma left, so a value worked out first is the value
// the statement would have read; so is an argument that a routine's
// replacement left worked out in steps in the parameter area, worked out in
// a temporary first. Before that, a statement that the
// simplification left as a bare value or a comma is expanded again; after
// it, a value changed in place through an address with no side effects is
// read into a temporary, changed there and stored back. Stores through
// pointers that may reach program memory are split whether a rule covers
// them or not: one that reaches program memory only leaves just the side
// effects of its address and value, and one of 2 to 4 bytes that may reach
// data memory too is stored a byte at a time under the byte rules' guard.
#include "coversplit.h"

#include <algorithm>

#include "datadef.h"
#include "exprnode.h"
#include "funcsyms.h"
#include "icode.h"
#include "opnode.h"
#include "pointers.h"
#include "predicates.h"
#include "simplify.h"
#include "symtypes.h"
#include "treewalk.h"
#include "vector.h"

namespace {

// Attempts (candidate splits tried) for one statement: each costs a few
// matcher runs over small trees.
constexpr int kBudget = 64;

bool isStoreOp(uint32_t op) {
    return op == OP_ASSIGN || op == OP_POSTINC || op == OP_POSTDEC || ic_op_plain(static_cast<int>(op)) != OP_NONE;
}

bool callFn(ExprNode *n, void *) { return n->op == OP_CALL; }

// A value that a temporary of its own type can hold: an integer of 1 to 4
// bytes (pointers keep the targets of their own expression, bits and
// floating values are left alone).
bool fitsTemp(const ExprNode *n) {
    if (n->type == nullptr) return false;
    TypeNode *t = typeUnqual(n->type);
    if (t == nullptr || t->kind != TK_BASIC) return false;
    uint8_t a = typeArith(t);
    if (a != AC_SIGNED && a != AC_UNSIGNED) return false;
    uint32_t size = typeSize(t);
    return size >= 1 && size <= 4;
}

uint32_t countNodes(const ExprNode *n) {
    if (n == nullptr) return 0;
    uint32_t ar = ic_op_props(static_cast<int>(n->op)) & OPP_ARITY;
    uint32_t c = 1;
    if (ar == OPP_UNARY || ar == OPP_BINARY) c += countNodes(n->left);
    if (ar == OPP_BINARY) c += countNodes(n->right);
    return c;
}

// An argument worked out in steps (a sequence of stores into the parameter
// area, "p = a & b; p <<= 8"): the argument list and the argument's index.
struct StepsArg {
    Vector *args;
    unsigned index;
};

void collect(ExprNode **at, bool object, std::vector<ExprNode **> &out, std::vector<StepsArg> *steps);

// The arguments of a call are stores into the parameter area; their values
// may be worked out first, and so may an argument worked out in steps.
void collectArgs(ExprNode *call, std::vector<ExprNode **> &out, std::vector<StepsArg> *steps) {
    ExprNode *args = call->right;
    if (args == nullptr || args->op != OP_CALLARGS || args->children == nullptr) return;
    for (unsigned i = 0; i < args->children->count; ++i) {
        auto *a = static_cast<ExprNode *>(args->children->items[i]);
        if (a != nullptr && a->op == OP_ASSIGN) collect(&a->right, false, out, steps);
        else if (a != nullptr && a->op == OP_SEQ && steps != nullptr) steps->push_back({args->children, i});
    }
}

// A 3- or 4-byte value in program memory read by its name or through an
// address (lt[i] past the reach of one-byte addresses): on a chip with few
// temporary bytes only an assignment reads it, straight into its
// destination; a compound assignment (g ^= lt[i]) reads it into a temporary
// first, or works out parts of its address first.
bool wideProgramRead(ExprNode *n) {
    return (n->op == OP_ID || n->op == OP_DEREF) && fitsTemp(n) && typeSize(n->type) >= 3 &&
           evalPredicate(n, kPredIsCode);
}

// The same, read by its name.
bool wideProgramName(ExprNode *n) { return n->op == OP_ID && wideProgramRead(n); }

// The places of the parts that may be worked out first, in walk order. An
// object stored into or whose address is taken stays; the address it is
// reached through may be worked out first.
void collect(ExprNode **at, bool object, std::vector<ExprNode **> &out, std::vector<StepsArg> *steps) {
    ExprNode *n = *at;
    if (n == nullptr) return;
    uint32_t op = n->op;
    if (object) {
        if (op == OP_DEREF) collect(&n->left, false, out, steps);
        // A bit-field's address parts may go first as a byte's do.
        else if (op == OP_BITFIELD) collect(&n->left, true, out, steps);
        return;
    }
    uint32_t ar = ic_op_props(static_cast<int>(op)) & OPP_ARITY;
    if (wideProgramName(n)) out.push_back(at);
    if (ar == OPP_LEAF || ar == OPP_STRUCTURAL) return;
    if (isStoreOp(op)) {
        collect(&n->left, true, out, steps);
        collect(&n->right, false, out, steps);
        return;
    }
    switch (op) {
    case OP_ADDR:
        collect(&n->left, true, out, steps);
        return;
    case OP_CALL:
        if (fitsTemp(n)) out.push_back(at);
        collectArgs(n, out, steps);
        return;
    case OP_LAND:
    case OP_LOR:
    case OP_COND:
    case OP_COLON:
    case OP_SEQ:
    case OP_COMMA:
    case OP_CALLSEQ:
    case OP_BITFIELD:
    case OP_MEMBER:
    case OP_INAREG:
        return;
    default:
        break;
    }
    if (fitsTemp(n) && !isConstAddr(n)) out.push_back(at);
    collect(&n->left, false, out, steps);
    if (ar == OPP_BINARY && op != OP_CONV) collect(&n->right, false, out, steps);
}

// The candidates of a statement; the statement's own value is one only
// where it is stored through an address (t = v; *p = t).
std::vector<ExprNode **> candidates(ExprNode *stmt, std::vector<StepsArg> *steps = nullptr) {
    std::vector<ExprNode **> out;
    uint32_t op = stmt->op;
    if (isStoreOp(op)) {
        collect(&stmt->left, true, out, steps);
        if (stmt->right != nullptr && stmt->left != nullptr && stmt->left->op != OP_ID) {
            collect(&stmt->right, false, out, steps);
        } else if (stmt->right != nullptr) {
            ExprNode *r = stmt->right;
            uint32_t ar = ic_op_props(static_cast<int>(r->op)) & OPP_ARITY;
            if (wideProgramRead(r) && op != OP_ASSIGN) {
                out.push_back(&stmt->right);
                if (r->op == OP_DEREF) collect(&r->left, false, out, steps);
            } else if (r->op == OP_CONV) {
                collect(&r->left, false, out, steps);
            } else if (isStoreOp(r->op)) {
                // x = (y op= v): y is an object stored into, not a value.
                collect(&r->left, true, out, steps);
                collect(&r->right, false, out, steps);
            } else if (r->op == OP_CALL) {
                collectArgs(r, out, steps);
            } else if (ar == OPP_UNARY || ar == OPP_BINARY) {
                collect(&r->left, false, out, steps);
                if (ar == OPP_BINARY) collect(&r->right, false, out, steps);
            }
        }
        return out;
    }
    switch (op) {
    case OP_CALL:
        collectArgs(stmt, out, steps);
        break;
    case OP_JUMP_IF:
    case OP_RETURN:
    case OP_SWITCH:
        if (stmt->left != nullptr) {
            ExprNode *c = stmt->left;
            uint32_t ar = ic_op_props(static_cast<int>(c->op)) & OPP_ARITY;
            // A condition's comparison stays; its operands may go first.
            if ((ic_op_props(static_cast<int>(c->op)) & OPP_TRUTH) && (ar == OPP_UNARY || ar == OPP_BINARY) &&
                c->op != OP_LAND && c->op != OP_LOR) {
                collect(&c->left, false, out, steps);
                if (ar == OPP_BINARY) collect(&c->right, false, out, steps);
            } else {
                collect(&stmt->left, false, out, steps);
            }
        }
        break;
    default:
        break;
    }
    return out;
}

struct Splitter {
    const std::function<bool(ExprNode *)> &covers;
    SplitTemps &temps;
    int budget = kBudget;

    bool split(ExprNode *stmt, std::vector<ExprNode *> &out, int depth);
    bool expandAgain(ExprNode *stmt, std::vector<ExprNode *> &out, int depth);
    bool hoist(ExprNode *stmt, std::vector<ExprNode *> &out, int depth);
    bool argumentFirst(ExprNode *stmt, std::vector<ExprNode *> &out, int depth);
    bool readModifyWrite(ExprNode *stmt, std::vector<ExprNode *> &out, int depth);
    bool fieldUpdate(ExprNode *stmt, std::vector<ExprNode *> &out, int depth);
    bool changeFirst(ExprNode *stmt, std::vector<ExprNode *> &out, int depth);
    bool assignFirst(ExprNode *stmt, std::vector<ExprNode *> &out, int depth);
    bool mixedWideStore(ExprNode *stmt, std::vector<ExprNode *> &out, int depth, bool addressOnce);
    bool addressFirst(ExprNode *stmt, std::vector<ExprNode *> &out, int depth);
    bool changedAddressFirst(ExprNode *stmt, std::vector<ExprNode *> &out, int depth);
    bool programStore(ExprNode *stmt, std::vector<ExprNode *> &out, int depth);
    bool pointerOperandFirst(ExprNode *stmt, std::vector<ExprNode *> &out, int depth);
    bool splitParts(ExprNode *stmt, std::vector<ExprNode *> &parts, bool ok, std::vector<ExprNode *> &out, int depth);
    bool splitInto(ExprNode *stmt, const std::vector<ExprNode *> &parts, Symbol *t, std::vector<ExprNode *> &out,
                   int depth);
};

// Every class of data memory a pointer may reach (the bank pairs, common
// memory).
constexpr uint32_t kPtrData = 0x3ffff;

// The class flags of the targets of the address a store goes through
// (`dest` an indirection); false when the address has no targets.
bool storeTargets(const ExprNode *dest, uint32_t &tf) {
    PredicateHooks &h = predicateHooks();
    tf = 0;
    return h.targetFlags != nullptr && h.targetFlags(dest->left, tf);
}

// The destination of a store of 2 to 4 bytes through a pointer that may
// reach data memory as well as program memory.
bool isMixedWideStore(const ExprNode *stmt) {
    if (stmt->op != OP_POSTINC && stmt->op != OP_POSTDEC && !isStoreOp(stmt->op)) return false;
    const ExprNode *dest = stmt->left;
    if (dest == nullptr || dest->op != OP_DEREF || dest->left == nullptr || !fitsTemp(dest)) return false;
    uint32_t size = typeSize(dest->type);
    if (size < 2 || size > 4) return false;
    uint32_t tf = 0;
    return storeTargets(dest, tf) && (tf & kPtrCode) && (tf & (kPtrData | kPtrNullOnly));
}

// A store of a scalar through a pointer that reaches program memory only.
bool isProgramStore(const ExprNode *stmt) {
    if (!isStoreOp(stmt->op)) return false;
    const ExprNode *dest = stmt->left;
    if (dest == nullptr || dest->op != OP_DEREF || dest->left == nullptr || dest->type == nullptr) return false;
    TypeNode *t = typeUnqual(dest->type);
    if (t == nullptr || (t->kind != TK_BASIC && t->kind != TK_POINTER)) return false;
    uint32_t size = typeSize(t);
    if (size < 1 || size > 4) return false;
    uint32_t tf = 0;
    return storeTargets(dest, tf) && (tf & kPtrCode) && !(tf & (kPtrData | kPtrEeprom));
}

// A statement that the simplification turned into a form the expansion
// takes apart: a value without a store (x |= 0 left the read of x), a
// condition or value behind a comma.
bool Splitter::expandAgain(ExprNode *stmt, std::vector<ExprNode *> &out, int depth) {
    uint32_t op = stmt->op;
    uint32_t p = ic_op_props(static_cast<int>(op));
    bool bare = !(p & OPP_SIDE_EFFECT) && (p & OPP_ARITY) != OPP_STRUCTURAL && !(p & OPP_CONSTLIKE) &&
                op != OP_ID && op != OP_ASM;
    bool seq = op == OP_SEQ || op == OP_COMMA || (op == OP_JUMP_IF && stmt->left != nullptr && stmt->left->op == OP_SEQ);
    if (!bare && !seq) return false;
    Vector *list = vec_new();
    expandAssign(copyTree(stmt), list);
    std::vector<ExprNode *> parts;
    for (unsigned i = 0; i < vec_size(list); ++i) {
        ExprNode *e = simplifyTree(static_cast<ExprNode *>(vec_get(list, i)));
        if (e != nullptr) parts.push_back(e);
    }
    vec_free(list);
    bool same = parts.size() == 1 && treeEqual(parts[0], stmt);
    // A bare value that the expansion leaves as it is (the read of a
    // volatile element at a computed address that va[i] |= 0 left, which
    // must still be read) is read into a temporary: a store that the rules
    // cover. Nothing reads the temporary, so the next split may take it.
    if (same && bare && fitsTemp(stmt)) {
        if (Symbol *t = temps.take(typeUnqual(stmt->type)); t != nullptr) {
            freeTree(parts[0]);
            parts[0] = newOpNode(OP_ASSIGN, newIdNode(t), copyTree(stmt));
            bool done = splitParts(stmt, parts, true, out, depth);
            temps.give(t);
            return done;
        }
    }
    return splitParts(stmt, parts, !same, out, depth);
}

// Splits each of the parts that take the place of a statement (all of them
// freed when `ok` is false or one fails); on success they stand in `out`
// and the statement goes.
bool Splitter::splitParts(ExprNode *stmt, std::vector<ExprNode *> &parts, bool ok, std::vector<ExprNode *> &out,
                          int depth) {
    std::vector<ExprNode *> done;
    for (ExprNode *e : parts) {
        if (ok && !split(e, done, depth + 1)) ok = false;
        if (!ok) freeTree(e);
    }
    if (!ok) {
        for (ExprNode *e : done) freeTree(e);
        return false;
    }
    out.insert(out.end(), done.begin(), done.end());
    freeTree(stmt);
    return true;
}

// Works out one part of the value into a temporary first. Parts holding a
// call are tried first (their results leave the registers the rest needs),
// larger parts before smaller ones.
bool Splitter::hoist(ExprNode *stmt, std::vector<ExprNode *> &out, int depth) {
    std::vector<ExprNode **> places = candidates(stmt);
    struct Rank {
        size_t index;
        bool call;
        uint32_t nodes;
    };
    std::vector<Rank> order;
    for (size_t i = 0; i < places.size(); ++i)
        order.push_back({i, findNode(*places[i], nullptr, callFn) != nullptr, countNodes(*places[i])});
    std::stable_sort(order.begin(), order.end(), [](const Rank &a, const Rank &b) {
        if (a.call != b.call) return a.call;
        return a.nodes > b.nodes;
    });
    for (const Rank &r : order) {
        if (budget <= 0) return false;
        --budget;
        ExprNode *rest = copyTree(stmt);
        std::vector<ExprNode **> at = candidates(rest);
        if (r.index >= at.size()) {
            freeTree(rest);
            return false;
        }
        ExprNode *part = *at[r.index];
        Symbol *t = temps.take(typeUnqual(part->type));
        if (t == nullptr) {
            freeTree(rest);
            return false;
        }
        *at[r.index] = newIdNode(t);
        ExprNode *pre = newOpNode(OP_ASSIGN, newIdNode(t), part);
        std::vector<ExprNode *> done;
        if (split(pre, done, depth + 1)) {
            size_t mark = done.size();
            if (split(rest, done, depth + 1)) {
                out.insert(out.end(), done.begin(), done.end());
                freeTree(stmt);
                return true;
            }
            done.resize(mark);
        } else {
            freeTree(pre);
        }
        for (ExprNode *e : done) freeTree(e);
        freeTree(rest);
        temps.give(t);
    }
    return false;
}

// Whether two places an argument is stored into are the same: equal trees,
// or the same register (the one a routine's first byte parameter arrives
// in, "--x, W = x": register leaves are never equal as trees).
bool samePlace(const ExprNode *a, const ExprNode *b) {
    if (a != nullptr && b != nullptr && a->op == OP_REG && b->op == OP_REG) return a->value == b->value;
    return treeEqual(a, b);
}

// The object of a place at a constant offset into it, "*(&object + k)" (a
// part of a parameter area), with `offset` set to k; nullptr for any other
// place.
const ExprNode *objectAtOffset(const ExprNode *place, int32_t &offset) {
    if (place->op != OP_DEREF || place->left == nullptr) return nullptr;
    const ExprNode *a = place->left;
    if (a->op != OP_ADD || a->left == nullptr || a->left->op != OP_ADDR || a->right == nullptr ||
        a->right->op != OP_CONST)
        return nullptr;
    offset = a->right->value;
    return a->left->left;
}

// Whether `a` stores into a place of `object` as an argument stores into a
// parameter: the whole object, or a part at a constant offset; `offset`
// gets the offset.
bool storesParameterPlace(const ExprNode *a, const ExprNode *object, int32_t &offset) {
    if (a == nullptr || !isStoreOp(a->op) || a->left == nullptr) return false;
    offset = 0;
    if (samePlace(a->left, object)) return true;
    const ExprNode *o = objectAtOffset(a->left, offset);
    return o != nullptr && treeEqual(o, object);
}

// Whether `e` reads or stores `object` other than as the place of a call's
// parameter that the call's own arguments store ("x = f(p = v)", the
// parameter area of a routine called again by the argument being worked
// out, as "(a[i] *= 3) * 3" multiplies twice): those stores are the call's
// and read nothing an argument worked out around the call stores.
bool readsBesideParameters(const ExprNode *e, const ExprNode *object) {
    if (e == nullptr) return false;
    if (treeEqual(e, object)) return true;
    if (e->op == OP_CALL && e->right != nullptr && e->right->op == OP_CALLARGS) {
        if (readsBesideParameters(e->left, object)) return true;
        if (e->right->children == nullptr) return false;
        for (unsigned i = 0; i < e->right->children->count; ++i) {
            auto *a = static_cast<const ExprNode *>(e->right->children->items[i]);
            int32_t offset = 0;
            if (storesParameterPlace(a, object, offset)) {
                if (readsBesideParameters(a->right, object)) return true;
            } else if (readsBesideParameters(a, object)) {
                return true;
            }
        }
        return false;
    }
    if (e->children != nullptr)
        for (unsigned i = 0; i < e->children->count; ++i)
            if (readsBesideParameters(static_cast<const ExprNode *>(e->children->items[i]), object)) return true;
    uint32_t arity = ic_op_arity(static_cast<int>(e->op));
    if (arity == OPP_LEAF) return false;
    if (arity == OPP_BINARY && readsBesideParameters(e->right, object)) return true;
    return readsBesideParameters(e->left, object);
}

// Whether a store into `place` stores into a volatile object. A function's
// parameter, or a part of its parameter area at a constant offset, is as
// volatile as the parameter is declared: a routine's argument stored there
// may carry the qualifier of the value it takes (the operand of "v *= x"
// of a volatile v converted to v's qualified type).
bool volatilePlace(const ExprNode *place) {
    int32_t offset = 0;
    const ExprNode *object = objectAtOffset(place, offset);
    if (object == nullptr) object = place;
    const Symbol *sym = object != nullptr && object->op == OP_ID ? object->sym : nullptr;
    const Symbol *fn = sym != nullptr ? sym->owner : nullptr;
    if (fn != nullptr &&
        (fn->paramArea == sym || std::find(fn->params.begin(), fn->params.end(), sym) != fn->params.end()))
        return volatileType(sym->type);
    return volatileType(place->type);
}

// The steps of an argument worked out in steps, in order: stores into one
// object of 1 to 4 bytes (its place in the parameter area), the first an
// assignment; the later ones may read the object (as the argument of a
// shift routine) but store into it only as a step. Stores into other objects
// may come first (the divisor of "x %= (a[i] = v) | 1" stores a[i], then
// reads it into its place): `lead` counts them; they neither read nor store
// the object, but as the parameter of a call they make (the same routine's,
// "(a[i] *= 3) * 3"). Such stores may also stand between the steps (the
// second operand of "p = a[i]; g &= 255; p &= (long)(x /= c & g)" stores g
// first) and stay in their place among them. False for any other argument.
bool flattenSteps(ExprNode *n, std::vector<ExprNode *> &steps, size_t &lead) {
    std::vector<ExprNode *> all;
    auto flat = [&all](auto &self, ExprNode *e) -> bool {
        if (e == nullptr) return false;
        if (e->op == OP_SEQ) return self(self, e->left) && self(self, e->right);
        if (!isStoreOp(e->op) || e->left == nullptr || e->right == nullptr) return false;
        all.push_back(e);
        return true;
    };
    if (!flat(flat, n)) return false;
    ExprNode *dest = all.back()->left;
    auto storesInto = [](ExprNode *e, void *d) {
        return isStoreOp(e->op) && samePlace(e->left, static_cast<const ExprNode *>(d));
    };
    lead = 0;
    while (lead < all.size() && !samePlace(all[lead]->left, dest)) {
        if (readsBesideParameters(all[lead], dest)) return false;
        ++lead;
    }
    if (lead == all.size()) return false;
    ExprNode *first = all[lead];
    if (first->op != OP_ASSIGN || !fitsTemp(first->left) || volatilePlace(first->left) ||
        nodeEffects(first->left) != 0)
        return false;
    for (size_t i = lead + 1; i < all.size(); ++i) {
        if (!samePlace(all[i]->left, dest)) {
            if (readsBesideParameters(all[i], dest)) return false;
            continue;
        }
        if (findNode(all[i]->right, dest, storesInto) != nullptr) return false;
    }
    steps = all;
    return true;
}

// Replaces each read of `object` in the tree at `at` by the temporary `t`,
// for a step of an argument worked out in steps: a call of the
// routine whose parameter area the steps store into (x = a; x = f(x, n),
// the shift of a shifted value) keeps its argument stores there, and one
// that takes its first parameter as the area holds it (the store x = x
// dropped) is given the temporary as that parameter. False when such a
// call's first parameter is not the object's own size.
bool readTempAround(ExprNode *&at, const ExprNode *object, Symbol *t) {
    ExprNode *n = at;
    if (n == nullptr) return true;
    if (n->op == OP_CALL && n->right != nullptr && n->right->op == OP_CALLARGS && n->right->children != nullptr) {
        bool area = false;
        bool first = false;
        for (unsigned i = 0; i < n->right->children->count; ++i) {
            auto *a = static_cast<ExprNode *>(n->right->children->items[i]);
            int32_t offset = 0;
            if (storesParameterPlace(a, object, offset)) {
                area = true;
                if (offset == 0) first = true;
                if (!readTempAround(a->right, object, t)) return false;
            } else {
                if (!readTempAround(a, object, t)) return false;
                n->right->children->items[i] = a;
            }
        }
        if (area && !first) {
            if (n->type == nullptr || object->type == nullptr || typeSize(n->type) != typeSize(object->type))
                return false;
            vec_push(n->right->children, newOpNode(OP_ASSIGN, copyTree(object), newIdNode(t)));
        }
        return readTempAround(n->left, object, t);
    }
    if (samePlace(n, object)) {
        freeTree(n);
        at = newIdNode(t);
        return true;
    }
    if (n->children != nullptr)
        for (unsigned i = 0; i < n->children->count; ++i) {
            auto *child = static_cast<ExprNode *>(n->children->items[i]);
            if (!readTempAround(child, object, t)) return false;
            n->children->items[i] = child;
        }
    uint32_t ar = ic_op_props(static_cast<int>(n->op)) & OPP_ARITY;
    if ((ar == OPP_UNARY || ar == OPP_BINARY) && !readTempAround(n->left, object, t)) return false;
    return ar != OPP_BINARY || readTempAround(n->right, object, t);
}

// An argument that a routine's replacement left worked out in steps in the
// parameter area ("p = a & b; p <<= 8" for a divisor): the steps are taken
// out of the call into statements of their own that work the value out in a
// temporary, and the argument stores the temporary. The arguments of a call
// are worked out before it in an order C leaves open, so the value is the
// one the call would have been passed; the steps are then split like any
// statement. Stores into other objects ahead of the steps go ahead of them
// as they are.
bool Splitter::argumentFirst(ExprNode *stmt, std::vector<ExprNode *> &out, int depth) {
    std::vector<StepsArg> places;
    candidates(stmt, &places);
    for (size_t i = 0; i < places.size(); ++i) {
        auto *arg = static_cast<ExprNode *>(places[i].args->items[places[i].index]);
        std::vector<ExprNode *> steps;
        size_t lead = 0;
        if (!flattenSteps(arg, steps, lead)) continue;
        if (budget <= 0) return false;
        --budget;
        ExprNode *dest = steps[lead]->left;
        Symbol *t = temps.take(typeUnqual(dest->type));
        if (t == nullptr) return false;
        std::vector<ExprNode *> parts;
        bool made = true;
        for (size_t k = 0; k < steps.size(); ++k) {
            ExprNode *e = copyTree(steps[k]);
            if (k >= lead && samePlace(steps[k]->left, dest)) {
                freeTree(e->left);
                e->left = newIdNode(t);
                if (k > lead && !readTempAround(e->right, dest, t)) made = false;
            }
            forgetEffects(e);
            parts.push_back(e);
        }
        if (!made) {
            for (ExprNode *e : parts) freeTree(e);
            temps.give(t);
            continue;
        }
        ExprNode *rest = copyTree(stmt);
        std::vector<StepsArg> at;
        candidates(rest, &at);
        ExprNode *store = copyTree(steps[lead]);
        freeTree(store->right);
        store->right = newIdNode(t);
        auto *&item = at[i].args->items[at[i].index];
        freeTree(static_cast<ExprNode *>(item));
        item = store;
        forgetEffects(rest);
        parts.push_back(rest);
        if (splitInto(stmt, parts, t, out, depth)) {
            // Dead once the argument is stored.
            temps.give(t);
            return true;
        }
    }
    return false;
}

// A value changed in place through an address (a[i] |= v) that no rule
// changes there: it is read into a temporary, changed there and stored
// back, when its address may be worked out twice (no side effects, no
// volatile read). A volatile object is read once and written once, as the
// change in place would.
bool Splitter::readModifyWrite(ExprNode *stmt, std::vector<ExprNode *> &out, int depth) {
    ExprNode *dest = stmt->left;
    if (ic_op_plain(static_cast<int>(stmt->op)) == OP_NONE || dest == nullptr || dest->op != OP_DEREF ||
        !fitsTemp(dest) || dest->left == nullptr || !plainAddress(dest->left))
        return false;
    if (budget <= 0) return false;
    --budget;
    Symbol *t = temps.take(typeUnqual(dest->type));
    if (t == nullptr) return false;
    ExprNode *change = copyTree(stmt);
    freeTree(change->left);
    change->left = newIdNode(t);
    return splitInto(stmt,
                     {newOpNode(OP_ASSIGN, newIdNode(t), copyTree(dest)), change,
                      newOpNode(OP_ASSIGN, copyTree(dest), newIdNode(t))},
                     t, out, depth);
}

// A bit-field changed in place whose address became plain only here (its
// address with side effects worked out into a pointer temporary first):
// f = f op v, as the simplification makes it of the others.
bool Splitter::fieldUpdate(ExprNode *stmt, std::vector<ExprNode *> &out, int depth) {
    if (ic_op_plain(static_cast<int>(stmt->op)) == OP_NONE || stmt->left == nullptr ||
        stmt->left->op != OP_BITFIELD || budget <= 0)
        return false;
    --budget;
    ExprNode *e = expandFieldUpdate(copyTree(stmt));
    if (e->op != OP_ASSIGN) {
        freeTree(e);
        return false;
    }
    forgetEffects(e);
    std::vector<ExprNode *> parts{e};
    return splitParts(stmt, parts, true, out, depth);
}

// Whether a walk over the parts of a statement's value that are worked out
// on every path enters n (an operator with operands, not a conditional part,
// a call or an address); ar gets its arity.
bool walkedAlways(const ExprNode *n, uint32_t &ar) {
    if (n == nullptr) return false;
    ar = ic_op_props(static_cast<int>(n->op)) & OPP_ARITY;
    if (ar != OPP_UNARY && ar != OPP_BINARY) return false;
    switch (n->op) {
    case OP_LAND: case OP_LOR: case OP_COND: case OP_COLON: case OP_SEQ: case OP_COMMA: case OP_CALLSEQ:
    case OP_CALL: case OP_ADDR:
        return false;
    default:
        return true;
    }
}

// The values a call stores into its parameters, each handed to `visit`
// (the arguments are worked out before the call, in an order C leaves
// open); false when `n` is no such call.
template <class Visit>
bool visitParameterValues(ExprNode *n, Visit visit) {
    if (n == nullptr || n->op != OP_CALL || n->right == nullptr || n->right->op != OP_CALLARGS ||
        n->right->children == nullptr)
        return false;
    for (unsigned i = 0; i < n->right->children->count; ++i) {
        auto *a = static_cast<ExprNode *>(n->right->children->items[i]);
        if (a != nullptr && a->op == OP_ASSIGN) visit(&a->right);
    }
    return true;
}

// The places of the values changed in place inside a statement's value
// ("--n" compared, "x = ++y"), in walk order; parts that are worked out
// only on some paths are not entered. The values stored into a call's
// parameters are entered ("(a[--i] <<= 1) / 4" of a division done by a
// routine): the arguments are worked out before the call, in an order C
// leaves open.
void collectChanges(ExprNode **at, std::vector<ExprNode **> &out) {
    ExprNode *n = *at;
    uint32_t ar = 0;
    if (visitParameterValues(n, [&out](ExprNode **v) { collectChanges(v, out); })) return;
    if (!walkedAlways(n, ar)) return;
    uint32_t op = n->op;
    if (op == OP_POSTINC || op == OP_POSTDEC || ic_op_plain(static_cast<int>(op)) != OP_NONE) {
        out.push_back(at);
        collectChanges(&n->right, out);
        return;
    }
    if (op == OP_ASSIGN) {
        collectChanges(&n->right, out);
        return;
    }
    collectChanges(&n->left, out);
    if (ar == OPP_BINARY) collectChanges(&n->right, out);
}

// The place of a pointer stepped in place ((++p)->member = v, *(p += 2) = v)
// within the address that a store's destination is reached through, or
// nullptr.
ExprNode **steppedAddress(ExprNode *stmt) {
    if (!isStoreOp(stmt->op)) return nullptr;
    ExprNode *object = stmt->left;
    while (object != nullptr && (object->op == OP_MEMBER || object->op == OP_BITFIELD)) object = object->left;
    if (object == nullptr || object->op != OP_DEREF || object->left == nullptr) return nullptr;
    ExprNode **at = pointerBelowOffsets(&object->left);
    ExprNode *n = *at;
    if ((n->op == OP_ASG_ADD || n->op == OP_ASG_SUB) && typeIsPointer(n->type)) return at;
    return nullptr;
}

// t &= the mask of a bit-field narrower than a byte: a temporary stored
// into the field cut to what the field then holds.
ExprNode *cutToField(Symbol *t, const Symbol *field, TypeNode *type) {
    ExprNode *mask = newConst(static_cast<int32_t>((1u << field->bitWidth) - 1u));
    mask->type = type;
    ExprNode *cut = newOpNode(OP_ASG_AND, newIdNode(t), mask);
    cut->type = type;
    return cut;
}

// The place of the value a statement reads: what a store stores, what a
// jump tests, a return returns or a switch switches on; nullptr otherwise.
ExprNode **statementValue(ExprNode *stmt) {
    if (isStoreOp(stmt->op)) return &stmt->right;
    if (stmt->op == OP_JUMP_IF || stmt->op == OP_RETURN || stmt->op == OP_SWITCH) return &stmt->left;
    return nullptr;
}

// The places of the values changed in place whose values a statement reads:
// in its value, and a pointer stepped in the address it stores through.
std::vector<ExprNode **> changePlaces(ExprNode *stmt) {
    std::vector<ExprNode **> places;
    ExprNode *call = stmt;
    if (ExprNode **value = statementValue(stmt)) collectChanges(value, places);
    else if (stmt->op == OP_CALL) collectChanges(&call, places);
    if (ExprNode **at = steppedAddress(stmt)) places.push_back(at);
    return places;
}

// A value changed in place whose new (or, for "n++", old) value the
// statement reads, where no rule reads it (an object of 2 to 4 bytes, a
// bit-field read at a wider type or compared, or a pointer stepped in the
// address a value is stored through; a volatile one is not read again after
// the change): the object is read into a temporary, changed there and
// stored back, and the statement reads the temporary (for a bit-field, cut
// to the field's width). The object is read and written once, as before.
bool Splitter::changeFirst(ExprNode *stmt, std::vector<ExprNode *> &out, int depth) {
    std::vector<ExprNode **> places = changePlaces(stmt);
    for (size_t i = 0; i < places.size(); ++i) {
        ExprNode *c = *places[i];
        ExprNode *dest = c->left;
        if (dest == nullptr || c->right == nullptr || typeSize(c->type) != typeSize(dest->type))
            continue;
        bool pointer = typeIsPointer(typeUnqual(c->type)) && typeIsPointer(typeUnqual(dest->type));
        if (!pointer && (!fitsTemp(c) || !fitsTemp(dest)))
            continue;
        // A bit-field is changed in a temporary of its declared type like
        // any other object; the object holding it is the one reached.
        const Symbol *field = dest->op == OP_BITFIELD ? dest->bitfield : nullptr;
        if (dest->op == OP_BITFIELD && (field == nullptr || field->bitWidth == 0 || field->bitWidth > 8 || pointer))
            continue;
        if (!plainObject(dest)) continue;
        if (budget <= 0) return false;
        --budget;
        TypeNode *type = typeUnqual(dest->type);
        // A pointer temporary takes what the pointer may point to.
        Symbol *t = pointer ? temps.take(type, static_cast<const PointerInfo *>(dest->targets)) : temps.take(type);
        if (t == nullptr) return false;
        ExprNode *rest = copyTree(stmt);
        std::vector<ExprNode **> at = changePlaces(rest);
        TypeNode *readAs = (*at[i])->type;
        freeTree(*at[i]);
        *at[i] = newIdNode(t);
        // The stepped pointer is read as the type of the step's value (the
        // address of a member).
        if (pointer) (*at[i])->type = readAs;
        forgetEffects(rest);
        std::vector<ExprNode *> parts{newOpNode(OP_ASSIGN, newIdNode(t), copyTree(dest))};
        if (c->op == OP_POSTINC || c->op == OP_POSTDEC) {
            ExprNode *next = newOpNode(c->op == OP_POSTINC ? OP_ADD : OP_SUB, newIdNode(t), copyTree(c->right));
            next->type = type;
            parts.push_back(newOpNode(OP_ASSIGN, copyTree(dest), next));
        } else {
            ExprNode *change = copyTree(c);
            freeTree(change->left);
            change->left = newIdNode(t);
            if (pointer) change->type = type;
            parts.push_back(change);
            // The field's new value is the temporary's low bits: the
            // statement reads what the field holds after the store.
            if (field != nullptr && field->bitWidth < 8) parts.push_back(cutToField(t, field, type));
            parts.push_back(newOpNode(OP_ASSIGN, copyTree(dest), newIdNode(t)));
        }
        parts.push_back(rest);
        if (splitInto(stmt, parts, t, out, depth)) {
            // Dead once the statement has read it.
            if (t != nullptr) temps.give(t);
            return true;
        }
    }
    return false;
}

// The places of the assignments inside a statement's value ("(c = v) != 0"),
// in walk order; parts that are worked out only on some paths are not
// entered. The value stored into a call's parameter may hold one (a long
// shifted by a run-time routine, "(vs.l = v) >> n"): the arguments are
// worked out before the call, in an order C leaves open.
void collectAssigns(ExprNode **at, std::vector<ExprNode **> &out) {
    ExprNode *n = *at;
    uint32_t ar = 0;
    if (visitParameterValues(n, [&out](ExprNode **v) { collectAssigns(v, out); })) return;
    if (!walkedAlways(n, ar)) return;
    uint32_t op = n->op;
    if (op == OP_ASSIGN) out.push_back(at);
    if (isStoreOp(op)) {
        collectAssigns(&n->right, out);
        return;
    }
    collectAssigns(&n->left, out);
    if (ar == OPP_BINARY) collectAssigns(&n->right, out);
}

// An assignment whose value the statement reads ((c = v) != 0 of a value
// wider than a byte), where no rule reads it: the assignment becomes a
// statement of its own and the statement reads the object back, when that
// object is read again without effect (not volatile, its address worked
// out again without side effects); otherwise the value goes to a
// temporary first, which is both stored and read (for a bit-field, cut to
// the field's width).
bool Splitter::assignFirst(ExprNode *stmt, std::vector<ExprNode *> &out, int depth) {
    std::vector<ExprNode **> places;
    auto collectIn = [](ExprNode *s, std::vector<ExprNode **> &to) {
        if (ExprNode **value = statementValue(s)) collectAssigns(value, to);
    };
    collectIn(stmt, places);
    for (size_t i = 0; i < places.size(); ++i) {
        ExprNode *a = *places[i];
        ExprNode *dest = a->left;
        if (dest == nullptr || a->right == nullptr || dest->type == nullptr) continue;
        TypeNode *type = typeUnqual(dest->type);
        if (type == nullptr || (type->kind != TK_BASIC && type->kind != TK_POINTER) || typeSize(type) < 1 ||
            typeSize(type) > 4)
            continue;
        const bool readBack = !volatileType(dest->type) &&
                              (dest->op == OP_ID ? nodeEffects(dest) == 0
                                                 : dest->op == OP_DEREF && plainAddress(dest->left));
        if (!readBack && !fitsTemp(dest)) continue;
        if (budget <= 0) return false;
        --budget;
        Symbol *t = nullptr;
        if (!readBack && (t = temps.take(type)) == nullptr) return false;
        ExprNode *rest = copyTree(stmt);
        std::vector<ExprNode **> at;
        collectIn(rest, at);
        freeTree(*at[i]);
        *at[i] = t != nullptr ? newIdNode(t) : copyTree(dest);
        forgetEffects(rest);
        std::vector<ExprNode *> parts;
        if (t != nullptr) {
            ExprNode *value = copyTree(a->right);
            if (typeSize(value->type) != typeSize(type) || typeArith(value->type) != typeArith(type))
                value = convertTo(value, type);
            parts.push_back(newOpNode(OP_ASSIGN, newIdNode(t), value));
            ExprNode *store = copyTree(a);
            freeTree(store->right);
            store->right = newIdNode(t);
            forgetEffects(store);
            parts.push_back(store);
            // A bit-field's value is what the field holds: the low bits.
            const Symbol *field = dest->op == OP_BITFIELD ? dest->bitfield : nullptr;
            if (field != nullptr && field->bitWidth > 0 && field->bitWidth < 8 && typeSize(type) == 1)
                parts.push_back(cutToField(t, field, type));
        } else {
            parts.push_back(copyTree(a));
        }
        parts.push_back(rest);
        if (splitInto(stmt, parts, t, out, depth)) {
            // Dead once the statement has read it.
            if (t != nullptr) temps.give(t);
            return true;
        }
    }
    return false;
}

// Splits each of `parts` in turn into `out` in place of `stmt`; when one
// fails, nothing is kept and the temporary `t` goes back to the pool.
bool Splitter::splitInto(ExprNode *stmt, const std::vector<ExprNode *> &parts, Symbol *t,
                         std::vector<ExprNode *> &out, int depth) {
    std::vector<ExprNode *> done;
    bool ok = true;
    for (ExprNode *e : parts) {
        if (ok && !split(e, done, depth + 1)) ok = false;
        if (!ok) freeTree(e);
    }
    if (!ok) {
        for (ExprNode *e : done) freeTree(e);
        temps.give(t);
        return false;
    }
    out.insert(out.end(), done.begin(), done.end());
    freeTree(stmt);
    return true;
}

// A store of 2 to 4 bytes through a pointer that may reach program memory
// as well as data memory: the bytes step FSR, so the byte store rules'
// guard (FSR on the indirection register for a program-memory address)
// cannot serve the whole value. The value (for a compound assignment, the
// object read and changed) is worked out into a temporary, then stored a
// byte at a time through the pointer plus each byte's offset, and the byte
// rules guard each store. An address with side effects or a volatile read
// is worked out once, into a pointer temporary that takes its targets;
// another is worked out again for each byte, unless `addressOnce` asks for
// the temporary too (the few temporary bytes of the smaller Qel12 chips
// hold no byte store through an address plus an offset plus the byte's
// offset).
bool Splitter::mixedWideStore(ExprNode *stmt, std::vector<ExprNode *> &out, int depth, bool addressOnce) {
    ExprNode *dest = stmt->left;
    if (stmt->op != OP_ASSIGN && ic_op_plain(static_cast<int>(stmt->op)) == OP_NONE) return false;
    if (stmt->right == nullptr) return false;
    Symbol *at = nullptr;
    if (addressOnce || nodeEffects(dest->left) != 0 || treeHasVolatile(dest->left)) {
        TypeNode *addrType = typeUnqual(dest->left->type);
        if (addrType == nullptr || !typeIsPointer(addrType)) return false;
        at = temps.take(addrType, static_cast<const PointerInfo *>(dest->left->targets));
        if (at == nullptr) return false;
    }
    // The address of the object: the pointer temporary, or the address
    // expression worked out again.
    auto address = [&]() { return at != nullptr ? newIdNode(at) : copyTree(dest->left); };
    TypeNode *type = typeUnqual(dest->type);
    uint32_t size = typeSize(type);
    Symbol *t = temps.take(type);
    if (t == nullptr) {
        if (at != nullptr) temps.give(at);
        return false;
    }
    std::vector<ExprNode *> parts;
    if (at != nullptr) parts.push_back(newOpNode(OP_ASSIGN, newIdNode(at), copyTree(dest->left)));
    if (stmt->op == OP_ASSIGN) {
        parts.push_back(newOpNode(OP_ASSIGN, newIdNode(t), copyTree(stmt->right)));
    } else {
        ExprNode *object = copyTree(dest);
        if (at != nullptr) {
            freeTree(object->left);
            object->left = newIdNode(at);
        }
        parts.push_back(newOpNode(OP_ASSIGN, newIdNode(t), object));
        ExprNode *change = copyTree(stmt);
        freeTree(change->left);
        change->left = newIdNode(t);
        parts.push_back(change);
    }
    TypeNode *byteType = basicTypeFor(1, AC_UNSIGNED);
    for (uint32_t i = 0; i < size; ++i) {
        ExprNode *addr = address();
        if (i != 0) {
            ExprNode *off = newConst(static_cast<int32_t>(i));
            off->type = typeNamed("ux");
            void *targets = addr->targets;
            TypeNode *addrType = addr->type;
            addr = newOpNode(OP_ADD, addr, off);
            addr->type = addrType;
            if (addr->targets == nullptr) addr->targets = targets;
        }
        ExprNode *byte = newOpNode(OP_DEREF, addr, nullptr);
        byte->type = byteType;
        byte->targets = nullptr;
        ExprNode *value = newIdNode(t);
        if (i != 0) {
            ExprNode *k = newConst(static_cast<int32_t>(8 * i));
            k->type = basicTypeFor(1, AC_UNSIGNED);
            value = newOpNode(OP_SHR, value, k);
            value->type = type;
        }
        parts.push_back(newOpNode(OP_ASSIGN, byte, convertTo(value, byteType)));
    }
    if (!splitInto(stmt, parts, t, out, depth)) {
        if (at != nullptr) temps.give(at);
        return false;
    }
    // The temporaries are dead after the last byte's store: the next such
    // store may take them again (a function storing many values through
    // such pointers keeps one temporary per type).
    temps.give(t);
    if (at != nullptr) temps.give(at);
    return true;
}

// A value changed in place through an address that calls, stores or reads
// a volatile object (lp[f()] |= v of a long) that no rule changes there: the
// address is worked out once, into a pointer temporary that takes its
// targets, and the value is changed through the temporary, whose address
// may then be worked out again (read, changed, stored back).
bool Splitter::addressFirst(ExprNode *stmt, std::vector<ExprNode *> &out, int depth) {
    if (stmt->op == OP_ASSIGN || !isStoreOp(stmt->op)) return false;
    ExprNode *object = stmt->left;
    while (object != nullptr && (object->op == OP_MEMBER || object->op == OP_BITFIELD)) object = object->left;
    if (object == nullptr || object->op != OP_DEREF || object->left == nullptr || plainAddress(object->left))
        return false;
    TypeNode *addrType = typeUnqual(object->left->type);
    if (addrType == nullptr || !typeIsPointer(addrType) || budget <= 0) return false;
    --budget;
    Symbol *at = temps.take(addrType, static_cast<const PointerInfo *>(object->left->targets));
    if (at == nullptr) return false;
    ExprNode *change = copyTree(stmt);
    ExprNode *o = change->left;
    while (o->op != OP_DEREF) o = o->left;
    ExprNode *address = o->left;
    o->left = newIdNode(at);
    // What nodeEffects found for the nodes above the address is stale.
    forgetEffectsAbove(change, o->left);
    if (!splitInto(stmt, {newOpNode(OP_ASSIGN, newIdNode(at), address), change}, at, out, depth)) return false;
    // Dead after the change: the next such statement may take it again.
    temps.give(at);
    return true;
}

// A value changed in place whose value the statement reads, reached through
// an address with side effects ((a[--i] <<= 1) / 4 of a byte, its division
// done by a routine), that no other split makes coverable: the address is
// worked out first, into a pointer temporary that takes its targets, and
// the statement changes the object through the temporary (then split
// again, the change worked out apart). C leaves the order in which the
// parts of the value are worked out open.
bool Splitter::changedAddressFirst(ExprNode *stmt, std::vector<ExprNode *> &out, int depth) {
    std::vector<ExprNode **> places = changePlaces(stmt);
    for (size_t i = 0; i < places.size(); ++i) {
        ExprNode *object = (*places[i])->left;
        while (object != nullptr && object->op == OP_MEMBER) object = object->left;
        if (object == nullptr || object->op != OP_DEREF || object->left == nullptr || plainAddress(object->left))
            continue;
        TypeNode *addrType = typeUnqual(object->left->type);
        if (addrType == nullptr || !typeIsPointer(addrType)) continue;
        if (budget <= 0) return false;
        --budget;
        Symbol *at = temps.take(addrType, static_cast<const PointerInfo *>(object->left->targets));
        if (at == nullptr) return false;
        ExprNode *rest = copyTree(stmt);
        std::vector<ExprNode **> in = changePlaces(rest);
        ExprNode *o = (*in[i])->left;
        while (o->op != OP_DEREF) o = o->left;
        ExprNode *address = o->left;
        o->left = newIdNode(at);
        forgetEffects(rest);
        if (splitInto(stmt, {newOpNode(OP_ASSIGN, newIdNode(at), address), rest}, at, out, depth)) {
            // Dead once the change has been stored.
            temps.give(at);
            return true;
        }
    }
    return false;
}

// A store through a pointer that reaches program memory only (its const
// cast away): program memory is not written, so the store does nothing, as
// a program-memory target of a pointer that may reach data memory too.
// The address and the value are still worked out for their side effects.
bool Splitter::programStore(ExprNode *stmt, std::vector<ExprNode *> &out, int depth) {
    std::vector<ExprNode *> parts;
    for (ExprNode *e : {stmt->left->left, stmt->right})
        if (e != nullptr && nodeEffects(e) != 0) parts.push_back(copyTree(e));
    return splitParts(stmt, parts, true, out, depth);
}

// A condition that compares a pointer read through an address with another
// pointer (names[i] == rom) where no rule holds both in the few temporary
// bytes of the smaller Qel12 chips: the pointer read goes first, into a
// pointer temporary that takes its targets, and the comparison reads the
// temporary.
bool Splitter::pointerOperandFirst(ExprNode *stmt, std::vector<ExprNode *> &out, int depth) {
    if (stmt->op != OP_JUMP_IF || stmt->left == nullptr) return false;
    ExprNode *c = stmt->left;
    uint32_t props = ic_op_props(static_cast<int>(c->op));
    if (!(props & OPP_TRUTH) || (props & OPP_ARITY) != OPP_BINARY || c->op == OP_LAND || c->op == OP_LOR)
        return false;
    for (int side = 0; side < 2; ++side) {
        ExprNode *operand = side == 0 ? c->left : c->right;
        if (operand == nullptr || operand->op == OP_ID || isConstAddr(operand)) continue;
        TypeNode *type = typeUnqual(operand->type);
        if (type == nullptr || !typeIsPointer(type)) continue;
        if (budget <= 0) return false;
        --budget;
        Symbol *t = temps.take(type, static_cast<const PointerInfo *>(operand->targets));
        if (t == nullptr) return false;
        ExprNode *rest = copyTree(stmt);
        ExprNode **at = side == 0 ? &rest->left->left : &rest->left->right;
        ExprNode *value = *at;
        *at = newIdNode(t);
        forgetEffects(rest);
        if (splitInto(stmt, {newOpNode(OP_ASSIGN, newIdNode(t), value), rest}, t, out, depth)) {
            // Dead once the comparison has read it.
            temps.give(t);
            return true;
        }
    }
    return false;
}

bool Splitter::split(ExprNode *stmt, std::vector<ExprNode *> &out, int depth) {
    if (isProgramStore(stmt) && depth <= 8 && budget > 0) {
        --budget;
        if (programStore(stmt, out, depth)) return true;
    }
    if (isMixedWideStore(stmt) && depth <= 8 && budget > 0) {
        --budget;
        int left = budget;
        if (mixedWideStore(stmt, out, depth, false)) return true;
        // Failing, the first way kept nothing: the second way gets the
        // attempts it used up.
        ExprNode *addr = stmt->left->left;
        if (addr->op != OP_ID && nodeEffects(addr) == 0 && !treeHasVolatile(addr) && left > 0) {
            budget = left - 1;
            if (mixedWideStore(stmt, out, depth, true)) return true;
        }
    }
    if (covers(stmt)) {
        out.push_back(stmt);
        return true;
    }
    if (depth > 8 || budget <= 0) return false;
    return expandAgain(stmt, out, depth) || fieldUpdate(stmt, out, depth) ||
           argumentFirst(stmt, out, depth) || hoist(stmt, out, depth) ||
           readModifyWrite(stmt, out, depth) || changeFirst(stmt, out, depth) || assignFirst(stmt, out, depth) ||
           addressFirst(stmt, out, depth) || changedAddressFirst(stmt, out, depth) ||
           pointerOperandFirst(stmt, out, depth);
}

}  // namespace

namespace {

bool sameTargets(const Symbol *t, const PointerInfo *targets) {
    const PointerInfo *own = t->ptrInfo;
    if (targets == nullptr || own == nullptr) return targets == nullptr && (own == nullptr || !own->hasTargets);
    return own->classFlags == targets->classFlags && own->targets == targets->targets;
}

}  // namespace

Symbol *SplitTemps::take(TypeNode *type, const PointerInfo *targets) {
    taken.resize(pool.size(), false);
    for (size_t i = 0; i < pool.size(); ++i)
        if (!taken[i] && typesEqual(pool[i]->type, type) && sameTargets(pool[i], targets)) {
            taken[i] = true;
            return pool[i];
        }
    Symbol *t = newTempVar(type);
    if (t == nullptr) return nullptr;
    if (targets != nullptr) {
        PointerInfo *own = symPointerInfo(t);
        own->targets = targets->targets;
        own->hasTargets = targets->hasTargets;
        own->classFlags = targets->classFlags;
        own->size = targets->size;
    }
    pool.push_back(t);
    taken.push_back(true);
    return t;
}

void SplitTemps::give(Symbol *t) {
    for (size_t i = 0; i < pool.size(); ++i)
        if (pool[i] == t) taken[i] = false;
}

namespace {

// A temporary that a kept split reads or writes needs frame memory. The
// uses are counted here, not by the flow walk: a split made once the flow
// rounds are over (computeBlockRegs) is walked by nothing else, and its
// temporary would be left out of the frame layout that follows.
bool noteTempUse(ExprNode *node, void *ctx) {
    if (node->op == OP_ID && node->sym != nullptr) {
        const auto &pool = static_cast<const SplitTemps *>(ctx)->pool;
        if (std::find(pool.begin(), pool.end(), node->sym) != pool.end()) {
            ++node->sym->useCount;
            node->sym->locFlags |= LF_IN_USE;
        }
    }
    return false;
}

void noteTempUses(const SplitTemps &temps, const std::vector<ExprNode *> &parts) {
    if (temps.pool.empty() || parts.size() < 2) return;
    for (ExprNode *e : parts) findNode(e, const_cast<SplitTemps *>(&temps), noteTempUse);
}

}  // namespace

void splitUncovered(ExprNode *stmt, const std::function<bool(ExprNode *)> &covers, SplitTemps &temps,
                    std::vector<ExprNode *> &out, bool straight) {
    if (stmt == nullptr) return;
    Splitter s{covers, temps};
    if (!straight) {
        size_t first = out.size();
        if (!s.split(stmt, out, 0)) out.push_back(stmt);
        noteTempUses(temps, std::vector<ExprNode *>(out.begin() + static_cast<std::ptrdiff_t>(first), out.end()));
        return;
    }
    // Within a block: no label, and a jump only as the last statement, in
    // place of the same jump (the block's successors and the labels they
    // lead to are settled: a jump found inside another statement may lead
    // to a block that is gone).
    auto isJump = [](const ExprNode *e) {
        return e->op == OP_JUMP || e->op == OP_JUMP_IF || e->op == OP_JUMP_END || e->op == OP_SWITCH;
    };
    std::vector<ExprNode *> parts;
    ExprNode *copy = copyTree(stmt);
    bool ok = s.split(copy, parts, 0);
    for (size_t i = 0; ok && i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        if (parts[i]->op == OP_LABEL || parts[i]->op == OP_LABEL_END ||
            (isJump(parts[i]) && !(last && parts[i]->op == stmt->op && treeEqual(parts[i]->right, stmt->right))))
            ok = false;
    }
    if (!ok) {
        for (ExprNode *e : parts) freeTree(e);
        if (parts.empty()) freeTree(copy);
        out.push_back(stmt);
        return;
    }
    freeTree(stmt);
    noteTempUses(temps, parts);
    out.insert(out.end(), parts.begin(), parts.end());
}
