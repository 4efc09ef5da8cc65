// Building operator nodes: typing, the rewrites made at construction,
// conversions and typed constants, the first simplification pass and the
// negation of conditions.
#include "opnode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "alert.h"
#include "datadef.h"
#include "exprnode.h"
#include "funcsyms.h"
#include "genmar.h"
#include "icode.h"
#include "pointers.h"
#include "simplify.h"
#include "simprules.h"
#include "symtypes.h"
#include "treewalk.h"
#include "vector.h"
#include "wholeprog_calls.h"

namespace {

constexpr unsigned kMsgOutOfRange = 751;
constexpr unsigned kMsgBitfieldCut = 767;
constexpr unsigned kMsgUnrelatedDifference = 1350;
// The qualifier bit of "volatile" in a qualifier node.
constexpr uint32_t kQualVolatile = 0x2;

PointerInfo *rec(const ExprNode *n) { return static_cast<PointerInfo *>(n->targets); }

uint32_t props(const ExprNode *n) { return ic_op_props(static_cast<int>(n->op)); }
uint32_t arity(const ExprNode *n) { return props(n) & OPP_ARITY; }

// A pointer temporary made once the pointer targets are settled (the
// statement expansion of the final compile may make one that the rounds did
// not) gathers none: the flow of its first store comes too late, and no
// indirect access through it then selected the bank of what it reaches
// (IRP stayed as the statement before left it). It takes the targets of the
// pointer value stored into it, and their class as the objects are placed
// now (every compile stores into it again).
void lateTempTargets(ExprNode *left, ExprNode *right) {
    if (!gen.pointGraphCompleted || left->op != OP_ID || left->sym == nullptr || !(left->sym->flags & SF_MADE) ||
        left->sym->kind != 'F' || left->level != 1 || right->level != 1 || !typeIsPointer(typeUnqual(left->type)))
        return;
    PointerInfo *own = rec(left);
    PointerInfo *from = rec(right);
    if (own == nullptr || from == nullptr || own == from || !from->hasTargets || from->targets.empty() ||
        (!own->targets.empty() && own->targets != from->targets))
        return;
    own->targets = from->targets;
    own->hasTargets = true;
    own->size = std::max(own->size, from->size);
    (void)pointerSize(own, nullptr);
}

// A type with its array levels stripped, qualified again with the outer
// qualifier bits when there were array levels.
TypeNode *stripArrays(TypeNode *t) {
    TypeNode *u = typeUnqual(t);
    if (u == nullptr || u->kind != TK_ARRAY) {
        return t;
    }
    uint32_t quals = typeQualBits(t);
    while (u != nullptr && u->kind == TK_ARRAY) {
        quals |= typeQualBits(u->inner);
        u = typeUnqual(u->inner);
    }
    return quals != 0 ? typeQualify(u, quals) : u;
}

// The object an assignment stores into, for the dropping of stores to
// variables that are never read.
ExprNode *assignedObject(ExprNode *n) {
    while (n != nullptr) {
        if (n->op == OP_MEMBER || n->op == OP_BITFIELD) {
            n = n->left;
        } else if (n->op == OP_DEREF) {
            ExprNode *a = n->left;
            while (a != nullptr && (a->op == OP_CONV || a->op == OP_ADD)) {
                a = a->left;
            }
            if (a == nullptr || a->op != OP_ADDR) {
                return nullptr;
            }
            n = a->left;
        } else {
            return n;
        }
    }
    return nullptr;
}

// The result type of a call through `callee` (a function or a pointer to one).
TypeNode *callResultType(TypeNode *calleeType) {
    TypeNode *u = typeUnqual(calleeType);
    if (u != nullptr && u->kind == TK_POINTER) {
        u = typeUnqual(u->inner);
    }
    if (u != nullptr && u->kind == TK_FUNCTION && u->inner != nullptr) {
        return u->inner;
    }
    return typeVoid();
}

// The scale of pointer arithmetic is the size of the pointed-to type. When
// that type is itself a pointer, its size is known only once the pointer
// analysis has sized the pointers: the scale then takes the operand's own
// pointed-to type, which the analysis resizes with its object, in place of
// the equal copy written in the expression.
void shareScaleType(ExprNode *scale, TypeNode *pointee) {
    if (pointee == nullptr || !typeIsPointer(pointee)) return;
    for (int depth = 0; scale != nullptr && depth < 8; ++depth) {
        if (scale->op == OP_SIZEOF) {
            if (scale->left != nullptr && typeIsPointer(scale->left->type) &&
                typesEqual(typeUnqual(scale->left->type), typeUnqual(pointee)))
                scale->left->type = pointee;
            return;
        }
        if (scale->op == OP_MUL) {
            if (scale->right != nullptr && scale->right->op != OP_CONST) {
                shareScaleType(scale->right, pointee);
                if (scale->left == nullptr || scale->left->op == OP_CONST) return;
            }
            scale = scale->left;
        } else if (scale->op == OP_CONV) {
            scale = scale->left;
        } else {
            return;
        }
    }
}

// The objects a pointer may point into: member copies stand for the
// structure object they lie in. Empty when a target is a placeholder for
// objects not known here.
bool pointedObjects(PointerInfo *r, std::vector<Symbol *> &out) {
    for (PointerInfo *t : r->targets) {
        Symbol *s = t->sym;
        while (s != nullptr && (s->flags & SF_MEMBER_COPY) && s->owner != nullptr) s = s->owner;
        if (s == nullptr) continue;
        if ((s->flags & SF_MADE) && (s->flags & SF_ABS_ADDR)) return false;
        out.push_back(s);
    }
    return true;
}

// A difference of two pointers (both converted to the difference type)
// whose targets share no object: they cannot point into one object.
void checkPointerDifference(const ExprNode *left, const ExprNode *right) {
    if (!gen.pointGraphCompleted || left->type != typeNamed("x") ||
        (gen.curFunc != nullptr && (gen.curFunc->flags & SF_LIBRARY_READ) != 0))
        return;
    while (left->op == OP_CONV && left->left != nullptr) left = left->left;
    while (right->op == OP_CONV && right->left != nullptr) right = right->left;
    if (!typeIsPointer(left->type) || !typeIsPointer(right->type) || rec(left) == nullptr || rec(right) == nullptr)
        return;
    std::vector<Symbol *> a, b;
    if (!pointedObjects(rec(left), a) || !pointedObjects(rec(right), b) || (a.empty() && b.empty())) return;
    for (Symbol *x : a)
        if (std::find(b.begin(), b.end(), x) != b.end()) return;
    alert_report_once(kMsgUnrelatedDifference);
}

ExprNode *typeSpecific(ExprNode *n, ExprNode *left, ExprNode *right) {
    switch (n->op) {
    case OP_SIZEOF_TYPE:
        n->type = basicTypeFor(2, AC_UNSIGNED);
        break;
    case OP_ADDR: {
        n->type = typeDerive(stripArrays(left->type), TK_POINTER);
        if (left->op == OP_CALL && left->callee != nullptr) {
            n->targets = symAddrInfo(funcParamSym(left->callee));
            n->level = 0;
        } else if (left->op == OP_ID && left->sym != nullptr) {
            n->targets = symAddrInfo(left->sym);
            n->level = 0;
        } else {
            n->targets = addrOfInfo(rec(left));
            n->level = left->level - 1;
        }
        n->type = typeWithPointerSize(n->type, rec(n));
        break;
    }
    case OP_CALL: {
        if (left->op == OP_DEREF && left->left != nullptr && left->left->op == OP_CONST) {
            // A call of a fixed address calls the function placed there.
            ExprNode *k = left->left;
            Symbol *fn = absFuncSym(static_cast<uint32_t>(k->value), left->type);
            freeNode(k);
            left->left = nullptr;
            freeNode(left);
            left = newIdNode(fn);
            n->left = left;
        }
        if (gen.curFunc != nullptr) {
            gen.curFunc->locFlags &= ~0x20000u;
        }
        n->type = callResultType(left->type);
        if (left->op == OP_ID && left->sym != nullptr) {
            left->sym->locFlags |= 0x20000000u;
        }
        Symbol *callee = callTargetSym(n);
        n->callee = callee;
        left->callee = callee;
        if (callee != nullptr) {
            callGraphNode(callee);
        }
        n->targets = nullptr;
        n->level = 0;
        // The argument built-ins: va_start gives the address of the parameter
        // area, va_arg the argument pointer's value (what the callers put
        // there flows on through them).
        bool builtin = false;
        if (left->op == OP_ID && left->sym != nullptr && (left->sym->locFlags & 0x800) && left->sym->name != nullptr) {
            std::string_view name = left->sym->name;
            if ((name == "___va_start" || name == "_va_start") && gen.curFunc != nullptr) {
                if (Symbol *frame = funcParamSym(gen.curFunc); frame != nullptr) {
                    n->targets = symAddrInfo(frame);
                    n->type = typeWithPointerSize(n->type, rec(n));
                    builtin = true;
                }
            }
            if (name == "___va_arg" || name == "_va_arg") {
                ExprNode *a = n->right;
                while (a != nullptr && (a->op == OP_ARGS || (a->op >= OP_ARGS1 && a->op <= OP_ARGS4))) a = a->left;
                if (a != nullptr && a->op == OP_COMMA) a = a->left;
                while (a != nullptr && (a->op == OP_ARGS || (a->op >= OP_ARGS1 && a->op <= OP_ARGS4) || a->op == OP_CONV))
                    a = a->left;
                if (a != nullptr) {
                    n->targets = a->targets;
                    n->level = a->level;
                }
                builtin = true;
            }
        }
        if (!builtin && typeIsPointer(n->type) && callee != nullptr) {
            if (Symbol *v = valueSym(callee); v != nullptr) {
                n->targets = symPointerInfo(v);
                n->type = typeWithPointerSize(v->type, rec(n));
                n->level = 1;
            }
        }
        break;
    }
    case OP_RETURN:
        if (left->op == OP_ID && left->sym != nullptr) {
            left->sym->flags |= 0x800000u;
        }
        if (gen.curFunc != nullptr) {
            n->type = callResultType(gen.curFunc->type);
            // A bit result is returned as a byte of 0 or 1.
            if (isBitType(n->type) && typeSize(left->type) == 1)
                n->type = left->type;
            if (typeIsPointer(n->type)) {
                PointerInfo *from = rec(left);
                int fromLevel = left->level;
                n->targets = symPointerInfo(valueSym(gen.curFunc));
                n->level = 1;
                n->type = typeWithPointerSize(n->type, rec(n));
                if (from != nullptr && n->targets != nullptr) addPointerFlow(rec(n), 1, from, fromLevel);
            }
        }
        break;
    case OP_DEREF: {
        TypeNode *u = typeUnqual(left->type);
        if (u != nullptr && (u->kind == TK_POINTER || u->kind == TK_ARRAY || u->kind == TK_FUNCTION)) {
            n->type = u->inner;
        }
        n->level = left->level + 1;
        // The value keeps the pointed-to type as declared: the pointers it
        // may be are sized with their variables.
        if (left->targets != nullptr) n->targets = derefInfo(rec(left));
        break;
    }
    case OP_ADD:
        // An integer plus a pointer is a pointer.
        if (!typeIsPointer(left->type) && typeIsPointer(right->type)) {
            n->type = right->type;
            if (right->targets != nullptr) {
                n->targets = right->targets;
                n->level = right->level;
            }
            shareScaleType(left, typeInner(typeUnqual(right->type)));
        } else if (typeIsPointer(left->type)) {
            shareScaleType(right, typeInner(typeUnqual(left->type)));
        }
        break;
    case OP_SUB:
        if (right->op == OP_NEG) {
            ExprNode *neg = right;
            right = neg->left;
            n->right = right;
            freeNode(neg);
            n->op = OP_ADD;
        } else {
            checkPointerDifference(left, right);
        }
        if (typeIsPointer(left->type) && !typeIsPointer(right->type))
            shareScaleType(right, typeInner(typeUnqual(left->type)));
        break;
    case OP_POSTINC:
    case OP_POSTDEC:
    case OP_ASG_ADD:
    case OP_ASG_SUB:
        // A pointer stepped in place moves by its own pointed-to type.
        if (typeIsPointer(left->type)) shareScaleType(right, typeInner(typeUnqual(left->type)));
        break;
    case OP_DIV: {
        // A difference of two pointers is divided by the size of what they
        // point to.
        const ExprNode *diff = left;
        if (diff->op == OP_SUB && diff->left != nullptr) {
            const ExprNode *ptr = diff->left;
            while (ptr != nullptr && ptr->op == OP_CONV && !typeIsPointer(ptr->type)) ptr = ptr->left;
            if (ptr != nullptr && typeIsPointer(ptr->type))
                shareScaleType(right, typeInner(typeUnqual(ptr->type)));
        }
        break;
    }
    case OP_CONV:
        if (left->flags & 0x40) {
            n->flags |= 0x40;
        }
        n->type = right->type;
        if (typeIsPointer(right->type)) {
            if (typeIsPointer(left->type) || left->targets != nullptr) {
                n->targets = left->targets;
                n->level = left->level;
                // A pointer to one structure type made a pointer to another:
                // their pointer members share targets, or the types clash.
                TypeNode *to = typeUnqual(right->type), *from = typeUnqual(left->type);
                if (to->kind == TK_POINTER && from != nullptr && from->kind == TK_POINTER) {
                    TypeNode *toStruct = typeUnqual(to->inner), *fromStruct = typeUnqual(from->inner);
                    if (toStruct != nullptr && fromStruct != nullptr && toStruct->kind == TK_STRUCT &&
                        fromStruct->kind == TK_STRUCT)
                        checkAssignTypes(to->inner, from->inner);
                }
            } else {
                // An integer made a pointer: a constant address points to
                // the object placed there (or to any object of its kind).
                const ExprNode *k = left;
                if (k->op == OP_CONV && k->left != nullptr) k = k->left;
                bool known = k->op == OP_CONST;
                TypeNode *pointee = typeInner(typeUnqual(right->type));
                Symbol *t = absTargetSym(known ? static_cast<uint32_t>(k->value) : 0, pointee, left->type, known);
                if (t != nullptr) {
                    n->targets = symAddrInfo(t);
                    n->level = 0;
                }
                n->type = typeWithPointerSize(n->type, rec(n));
            }
            // A pointer converted to another pointer type keeps the size
            // the conversion asks for: it widens or narrows the value.
        }
        break;
    case OP_MEMBER: {
        if (left->op == OP_TYPE) {
            // A member of a type: a structure member's offset, or an
            // enumeration constant's value.
            TypeNode *u = typeUnqual(left->type);
            const auto index = static_cast<uint32_t>(right->value);
            Symbol *m = nullptr;
            if (u != nullptr && u->kind == TK_ENUM) {
                if (u->members != nullptr && index < vec_size(u->members))
                    m = static_cast<Symbol *>(vec_get(u->members, index));
            } else {
                m = typeMember(left->type, index);
            }
            if (m == nullptr) break;
            right->value = u != nullptr && u->kind == TK_ENUM ? m->enumValue : m->offset;
            n->left = n->right = nullptr;
            freeNode(n);
            ExprNode *answer = convertNode(right, left);
            freeNode(left);
            return answer;
        }
        Symbol *m = typeMember(left->type, static_cast<uint32_t>(right->value));
        n->sym = m;
        if (m != nullptr) {
            uint32_t quals = typeQualBits(left->type);
            n->type = quals != 0 ? typeQualify(m->type, quals) : m->type;
        }
        n->level = 1;
        if (m != nullptr) {
            n->targets = memberInfo(m, rec(left), left->level - 1);
            n->type = typeWithPointerSize(n->type, rec(n));
        }
        break;
    }
    case OP_COLON:
        left->partner = right;
        right->partner = left;
        n->targets = left->targets;
        n->level = left->level;
        if (typeIsPointer(n->type) && left->targets != nullptr && right->targets != nullptr) {
            PointerInfo *both = newPointerInfo();
            if (!gen.pointGraphCompleted) {
                bool raised = false;
                for (ExprNode *x : {left, right})
                    if (rec(x)->sym != nullptr) {
                        both->targets.insert(rec(x));
                        raised = true;
                    }
                if (raised) n->level = left->level + 1;
            }
            for (ExprNode *x : {left, right}) both->targets.insert(rec(x)->targets.begin(), rec(x)->targets.end());
            both->hasTargets = !both->targets.empty();
            n->targets = both;
            n->type = typeWithPointerSize(n->type, rec(n));
        }
        break;
    case OP_STRING: {
        Symbol *s = strLabelSym(static_cast<uint32_t>(left->value));
        if (s != nullptr) {
            n->left = nullptr;
            freeNode(n);
            freeTree(left);
            return newOpNode(OP_ADDR, newIdNode(s), nullptr);
        }
        break;
    }
    case OP_SEQ:
    case OP_CALLSEQ:
        if (n->op == OP_CALLSEQ) {
            if (left->op == OP_CALLSEQ) left->op = OP_COMMA;
            if (right->op == OP_CALLSEQ) right->op = OP_COMMA;
        }
        n->type = right->type;
        n->targets = right->targets;
        n->level = right->level;
        break;
    case OP_ASSIGN:
        if (left->targets == nullptr && right->targets != nullptr) {
            n->targets = right->targets;
            n->level = right->level;
        }
        // The assignment keeps the type of its destination: a pointer
        // variable's size is settled with the variable. An address stored
        // into it takes that size too (it is a link-time constant).
        if (right->op == OP_ADDR && typeIsPointer(left->type) && typeIsPointer(right->type) &&
            typeSize(left->type) != typeSize(right->type))
            right->type = left->type;
        if (left->targets != nullptr && right->targets != nullptr)
            addPointerFlow(rec(left), left->level, rec(right), right->level);
        lateTempTargets(left, right);
        break;
    case OP_COND:
        if (left->op == OP_CONST && right->op == OP_COLON) {
            ExprNode *taken = left->value != 0 ? right->left : right->right;
            ExprNode *dropped = left->value != 0 ? right->right : right->left;
            if (dropped != nullptr) dropped->partner = nullptr;
            taken->partner = nullptr;
            freeTree(dropped);
            freeNode(right);
            freeNode(left);
            n->left = n->right = nullptr;
            freeNode(n);
            return taken;
        }
        n->type = right->type;
        n->targets = right->targets;
        n->level = right->level;
        break;
    case OP_SWITCH:
        if (typeSize(left->type) == 0 && left->type != nullptr && typeArith(left->type) == AC_BIT) {
            n->left = convertTo(left, typeNamed("uc"));
            n->type = n->left->type;
        }
        break;
    case OP_CALLARGS:
        if (n->children == nullptr) {
            n->children = vec_new();
        }
        break;
    default:
        break;
    }
    return n;
}

}  // namespace

Symbol *typeMember(TypeNode *type, uint32_t index) {
    TypeNode *u = typeUnqual(type);
    while (u != nullptr && u->kind == TK_ARRAY) {
        u = typeUnqual(u->inner);
    }
    if (u == nullptr || u->kind != TK_STRUCT || u->members == nullptr || index >= vec_size(u->members)) {
        return nullptr;
    }
    return static_cast<Symbol *>(vec_get(u->members, index));
}

ExprNode *foldKnownValue(ExprNode *node) {
    // Known values of variables come from the whole-program phase's
    // data-flow facts; without them the variable is read as it stands.
    return node;
}

ExprNode *newOpNode(uint32_t op, ExprNode *left, ExprNode *right) {
    if ((op == OP_EQ || op == OP_NE) && left != nullptr && right != nullptr &&
        typeSize(left->type) < typeSize(right->type)) {
        std::swap(left, right);
    }
    ExprNode *n = newOpNode0(op);
    if (left != nullptr && left->comment != nullptr) {
        n->comment = left->comment;
        left->comment = nullptr;
    } else if (right != nullptr && right->comment != nullptr) {
        n->comment = right->comment;
        right->comment = nullptr;
    }
    if (left != nullptr && left->targets != nullptr) {
        n->targets = left->targets;
        n->level = left->level;
    } else if (right != nullptr && right->targets != nullptr) {
        n->targets = right->targets;
        n->level = right->level;
    }
    uint32_t p = ic_op_props(static_cast<int>(op));
    if (left != nullptr && op != OP_ADDR && (p & OPP_SIDE_EFFECT) == 0) {
        left = foldKnownValue(left);
    }
    if (right != nullptr) {
        right = foldKnownValue(right);
    }
    n->left = left;
    n->right = (p & OPP_ARITY) == OPP_BINARY ? right : nullptr;
    if (left != nullptr) {
        n->level = left->targets != nullptr || n->targets == nullptr ? left->level : n->level;
    }
    uint32_t hl = left != nullptr ? left->height : 0;
    uint32_t hr = n->right != nullptr ? n->right->height : 0;
    n->height = 1 + (hl > hr ? hl : hr);
    switch (p & 0x30) {
    case 0x20:
        n->type = typeNamed("b");
        if ((left != nullptr && (left->flags & 0x40)) || (n->right != nullptr && (n->right->flags & 0x40))) {
            n->flags |= 0x40;
        }
        break;
    case 0x10:
        n->type = typeLong();
        break;
    case 0x30:
        n->type = typeVoid();
        break;
    default:
        n->type = op == OP_SIZEOF ? typeLong() : (left != nullptr ? left->type : typeVoid());
        break;
    }
    // A store into a variable that is never read is dropped; its source
    // stays for its side effects.
    if ((p & OPP_ARITY) == OPP_BINARY && (p & OPP_SIDE_EFFECT) && !(p & 0x4000) && right != nullptr) {
        ExprNode *obj = assignedObject(left);
        if (obj != nullptr && obj->op == OP_ID && obj->sym != nullptr && (obj->sym->locFlags & 0x20)) {
            n->left = n->right = nullptr;
            freeNode(n);
            freeTree(left);
            return right;
        }
    }
    if (left == nullptr || ((p & OPP_ARITY) == OPP_BINARY && n->right == nullptr)) {
        return n;
    }
    return typeSpecific(n, left, n->right);
}

int32_t fitValue(int32_t value, TypeNode *type, bool *outOfRange) {
    if (outOfRange != nullptr) *outOfRange = false;
    uint32_t size = typeSize(type);
    uint8_t cls = typeArith(type);
    if (cls == AC_BIT || (size == 0 && typeUnqual(type) == typeNamed("b"))) {
        return value & 1;
    }
    if (size < 1 || size > 3 || cls == AC_FLOAT) {
        return value;
    }
    int64_t v = value;
    int bits = static_cast<int>(size) * 8;
    int64_t lo = cls == AC_SIGNED ? -(int64_t{1} << (bits - 1)) : -(int64_t{1} << bits);
    int64_t hi = cls == AC_SIGNED ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
    if ((v < lo || v > hi) && outOfRange != nullptr) *outOfRange = true;
    uint32_t mask = (1u << bits) - 1;
    uint32_t u = static_cast<uint32_t>(value) & mask;
    if (cls == AC_SIGNED && (u & (1u << (bits - 1)))) {
        u |= ~mask;
    }
    return static_cast<int32_t>(u);
}

ExprNode *fitConstant(ExprNode *constNode, TypeNode *type) {
    if (constNode == nullptr) return nullptr;
    bool out = false;
    constNode->value = fitValue(constNode->value, type, &out);
    if (out && typeUnqual(type) != typeNamed("x") && !(constNode->flags & 0x40)) {
        alert_report_once(kMsgOutOfRange);
    }
    constNode->type = type;
    return constNode;
}

ExprNode *convertNode(ExprNode *n, ExprNode *t) {
    TypeNode *tt = t->type;
    uint8_t tc = typeArith(tt);
    // A chain of conversions within one class: an inner conversion that
    // keeps every bit the outer one reads is not needed.
    while (n->op == OP_CONV && n->left != nullptr && typeArith(n->type) == tc && typeArith(n->left->type) == tc &&
           tc != AC_FLOAT && (typeSize(n->type) >= typeSize(n->left->type) || typeSize(tt) <= typeSize(n->type))) {
        ExprNode *inner = n->left;
        freeNode(n->right);
        n->left = n->right = nullptr;
        freeNode(n);
        n = inner;
    }
    if (typeSize(n->type) == typeSize(tt) && typeArith(n->type) == tc &&
        !(tc == AC_NONE && typeUnqual(tt) != typeUnqual(n->type) && !typeIsPointer(tt))) {
        // An object read in another type of its size (a volatile member
        // cut to a byte under "&") is still read as volatile: the read of
        // a volatile member for nothing stays that member's alone.
        bool object = n->op == OP_ID || n->op == OP_DEREF || n->op == OP_MEMBER || n->op == OP_BITFIELD;
        if (object && volatileType(n->type) && !volatileType(tt)) tt = typeQualify(tt, kQualVolatile);
        n->type = tt;
        if (t->targets != nullptr) n->targets = t->targets;
        return n;
    }
    if (n->op == OP_CONST && tc != AC_FLOAT) {
        bool bit = (t->op == OP_BITFIELD && t->bitfield != nullptr && t->bitfield->bitWidth == 1) ||
                   (typeSize(tt) == 0 && typeUnqual(tt) == typeNamed("b"));
        if (bit) {
            n->value &= 1;
            n->type = tt;
        } else {
            fitConstant(n, tt);
        }
        return n;
    }
    ExprNode *leaf = newTypeNode(tt);
    ExprNode *c = newOpNode(OP_CONV, n, leaf);
    if (t->targets != nullptr) c->targets = t->targets;
    return c;
}

ExprNode *convertTo(ExprNode *node, TypeNode *type) {
    ExprNode *leaf = newTypeNode(type);
    ExprNode *answer = convertNode(node, leaf);
    bool saved = gen.treeChanged;
    freeNode(leaf);
    gen.treeChanged = saved || answer != node;
    return answer;
}

ExprNode *newTypedConst(int32_t value, TypeNode *type) { return convertTo(newConst(value), type); }

ExprNode *firstSimplify(void *, ExprNode *n, bool, bool, bool) {
    uint32_t p = props(n);
    if ((p & OPP_SHIFT) && arity(n) == OPP_BINARY && n->right != nullptr && typeSize(n->right->type) > 1) {
        ExprNode *r = n->right;
        n->right = newOpNode(OP_CONV, r, newTypeNode(basicTypeFor(1, typeArith(r->type))));
    }
    switch (n->op) {
    case OP_SUB: {
        n->right = newOpNode(OP_NEG, n->right, nullptr);
        n->op = OP_ADD;
        gen.treeChanged = true;
        return n;
    }
    case OP_NEG: {
        ExprNode *x = n->left;
        if (x->op == OP_NEG) {
            ExprNode *inner = x->left;
            x->left = nullptr;
            freeNode(x);
            n->left = nullptr;
            freeNode(n);
            return inner;
        }
        if (x->op == OP_FCONST) {
            x->fvalue = -x->fvalue;
            n->left = nullptr;
            freeNode(n);
            return x;
        }
        if (typeArith(x->type) == AC_BIT) {
            n->left = nullptr;
            freeNode(n);
            return x;
        }
        return n;
    }
    case OP_ASG_XOR:
    case OP_ASG_AND:
    case OP_ASG_OR: {
        ExprNode *l = n->left;
        ExprNode *r = n->right;
        if (n->op == OP_ASG_XOR && l->op == OP_ID) {
            const ExprNode *v = r;
            while (v->op == OP_CONV) v = v->left;
            if ((v->op == OP_CONST && v->value == 0) || (v->op == OP_FCONST && v->fvalue == 0.0)) {
                freeTree(r);
                n->left = n->right = nullptr;
                freeNode(n);
                return l;
            }
        }
        if (l->op == OP_ID && r->op == OP_ID && l->sym == r->sym) {
            if (n->op == OP_ASG_XOR) {
                r->op = OP_CONST;
                r->sym = nullptr;
                r->value = 0;
                n->op = OP_ASSIGN;
                gen.treeChanged = true;
                return n;
            }
            freeTree(r);
            n->left = n->right = nullptr;
            freeNode(n);
            return l;
        }
        if (l->op == OP_BITFIELD && r->op == OP_CONST && l->bitfield != nullptr) {
            unsigned w = l->bitfield->bitWidth;
            uint32_t mask = w > 31 ? 0xffffffffu : (1u << w) - 1;
            uint32_t v = static_cast<uint32_t>(r->value);
            if ((v & mask) != v) {
                r->value = static_cast<int32_t>(v & mask);
                gen.treeChanged = true;
                if (gen.warnLevel < 0) gen.pendingWarning = kMsgBitfieldCut;
            }
        }
        return n;
    }
    default:
        return n;
    }
}

ExprNode *negateCond(ExprNode *notNode) {
    ExprNode *c = notNode->left;
    uint32_t p = props(c);
    if ((p & 0x30) == 0x20 && !(p & OPP_TESTS)) {
        switch (c->op) {
        case OP_LT: c->op = OP_GE; break;
        case OP_LE: c->op = OP_GT; break;
        case OP_EQ: c->op = OP_NE; break;
        case OP_GT: c->op = OP_LE; break;
        case OP_GE: c->op = OP_LT; break;
        case OP_NE: c->op = OP_EQ; break;
        default: return notNode;
        }
        notNode->left = nullptr;
        freeNode(notNode);
        return c;
    }
    if (c->op == OP_NOT) {
        ExprNode *inner = c->left;
        c->left = nullptr;
        freeNode(c);
        notNode->left = nullptr;
        freeNode(notNode);
        return inner;
    }
    if (c->op == OP_SEQ) {
        c->right = newOpNode(OP_NOT, c->right, nullptr);
        notNode->left = nullptr;
        freeNode(notNode);
        return c;
    }
    if (c->op == OP_LAND || c->op == OP_LOR) {
        c->left = newOpNode(OP_NOT, c->left, nullptr);
        c->right = newOpNode(OP_NOT, c->right, nullptr);
        c->height += 1;
        c->op = c->op == OP_LAND ? OP_LOR : OP_LAND;
        notNode->left = nullptr;
        freeNode(notNode);
        return c;
    }
    return notNode;
}

ExprNode *oneOrZero(ExprNode *cond, TypeNode *t) {
    ExprNode *colon = newOpNode(OP_COLON, newTypedConst(1, t), newTypedConst(0, t));
    colon->type = t;
    ExprNode *choice = newOpNode(OP_COND, cond, colon);
    choice->type = t;
    return choice;
}

ExprNode *bitTestOf(ExprNode *conv) {
    if (conv == nullptr || conv->op != OP_CONV || conv->left == nullptr || !isBitType(conv->type)) return nullptr;
    ExprNode *x = conv->left;
    const uint8_t c = typeArith(x->type);
    if (typeIsPointer(x->type) || typeSize(x->type) == 0 || (c != AC_SIGNED && c != AC_UNSIGNED)) return nullptr;
    freeNode(conv->right);
    dropNode(conv);
    return newOpNode(OP_NE, x, newTypedConst(0, x->type));
}
