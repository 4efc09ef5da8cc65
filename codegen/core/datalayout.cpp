// Global data layout and emission.
#include "datalayout.h"

#include <algorithm>
#include <cstring>

#include "alert.h"
#include "asmwriter.h"
#include "backend_calls.h"
#include "datadef.h"
#include "funcsyms.h"
#include "genmar.h"
#include "pointers.h"
#include "predicates.h"
#include "regions.h"
#include "stringcache.h"
#include "symtypes.h"
#include "targetmem.h"
#include "exprnode.h"
#include "icode.h"
#include "pcreader.h"
#include "opnode.h"
#include "simplify.h"
#include "regmodel.h"
#include "ruletables.h"
#include "treewalk.h"
#include "wholeprog_calls.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kQualPersistent = 0x20;

constexpr unsigned kMsgConstNoInit = 746;

bool isFunctionType(TypeNode *t) {
    TypeNode *u = typeUnqual(t);
    return u != nullptr && u->kind == TK_FUNCTION;
}

uint32_t qualBits(TypeNode *t) { return t != nullptr && t->kind == TK_QUALIFIER ? t->qualifiers : 0; }

// The alignment mask of a type: that of its element type.
uint32_t alignMaskOf(TypeNode *t) {
    while (t != nullptr && (t->kind == TK_QUALIFIER || t->kind == TK_ARRAY)) {
        if (t->alignMask != 0) return t->alignMask;
        t = t->inner;
    }
    return t != nullptr ? t->alignMask : 0;
}

bool isAbsoluteObject(const Symbol *s) { return (s->flags & SF_ABSOLUTE) && !(s->flags & SF_LINEAR_PLACED); }

const char *nameOf(const Symbol *s) {
    if (s->debugName) return s->debugName;
    return s->asmName ? s->asmName : s->name;
}

// Reports a message at the declaration of a symbol.
void reportAt(const Symbol *s, unsigned number, const char *arg) {
    const char *file = gen.curSrcFile;
    unsigned line = gen.curSrcLine;
    if (s->srcFile) {
        gen.curSrcFile = s->srcFile;
        gen.curSrcLine = s->srcLine;
    }
    alert_report(number, arg);
    gen.curSrcFile = file;
    gen.curSrcLine = line;
}

void sortList(std::vector<Symbol *> &list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const Symbol *a, const Symbol *b) { return compareDataObjects(a, b) < 0; });
}

uint32_t sumSizes(const std::vector<Symbol *> &list, bool skipAbsolute) {
    uint32_t total = 0;
    for (Symbol *s : list)
        if (!skipAbsolute || !isAbsoluteObject(s)) total += typeSize(s->type);
    return total;
}

}  // namespace

DataLayout &datalayout() {
    static DataLayout d;
    return d;
}

void datalayout_reset() { datalayout() = DataLayout{}; }

void addGlobalObject(Symbol *sym) {
    if (sym->dataList != DL_NONE) return;
    sym->dataList = DL_GLOBAL;
    datalayout().globalObjects.push_back(sym);
}

int compareDataObjects(const Symbol *a, const Symbol *b) {
    bool ta = a->locFlags & LF_ADDRESS_TAKEN, tb = b->locFlags & LF_ADDRESS_TAKEN;
    if (ta != tb) return ta ? 1 : -1;
    if (a->region && b->region && a->region->serial != b->region->serial)
        return a->region->serial < b->region->serial ? -1 : 1;
    uint32_t ma = alignMaskOf(a->type), mb = alignMaskOf(b->type);
    if (ma != mb) return ma > mb ? -1 : 1;
    uint32_t sa = typeSize(a->type), sb = typeSize(b->type);
    if (sa != sb) return sa > sb ? -1 : 1;
    int c = std::strcmp(a->asmName ? a->asmName : "", b->asmName ? b->asmName : "");
    if (c != 0) return c < 0 ? -1 : 1;
    if (a->serial != b->serial) return a->serial > b->serial ? -1 : 1;
    return 0;
}

void layoutData() {
    DataLayout &d = datalayout();
    RegionTables &rt = regiontables();
    if (rt.data != nullptr) {  // the regions are set up
        collectAbsObjects();
        nestRegions();
        carveAbsRegions();
        groupRegions();
    }

    for (Symbol *s : d.globalObjects) {
        if (isFunctionType(s->type) || (s->storage != 4 && s->storage != 5)) {
            s->dataList = DL_NONE;
            continue;
        }
        if (qualBits(s->type) & kQualConst) {
            s->type = typeStripQual(s->type, kQualPersistent);
            if (!s->initList) s->initList = vec_new();
            if (vec_size(s->initList) == 0 && !(s->flags & (SF_UNDEFINED | SF_ABSOLUTE)))
                reportAt(s, kMsgConstNoInit, nameOf(s));
            s->dataList = DL_CONST;
            d.constObjects.push_back(s);
            s->region = rt.code;
        } else if (s->initList) {
            s->type = typeStripQual(s->type, kQualPersistent);
            s->dataList = DL_IDATA;
            d.idataObjects.push_back(s);
        } else if (isAbsoluteObject(s) || (qualBits(s->type) & kQualPersistent)) {
            s->dataList = DL_NV;
            d.nvObjects.push_back(s);
        } else {
            s->dataList = DL_BSS;
            d.bssObjects.push_back(s);
            TypeNode *u = typeUnqual(s->type);
            if (!gen.pointGraphCompleted && u && u->kind == TK_POINTER)
                addPointerFlow(symPointerInfo(s), 1, symPointerInfo(baseObject(u->inner, nullptr, 0, true)), 0);
        }
    }
    d.globalObjects.clear();

    // Strings: longest first; a tail shared into a host is not counted again.
    std::stable_sort(gen.stringConsts.begin(), gen.stringConsts.end(), [](const StringConst *a, const StringConst *b) {
        if (a->length != b->length) return a->length > b->length;
        return a->serial > b->serial;
    });
    d.sizeStrings = 0;
    for (const StringConst *s : gen.stringConsts) d.sizeStrings += s->length;

    sortList(d.constObjects);
    uint32_t offset = 0;
    for (Symbol *s : d.constObjects) {
        if ((s->flags & SF_UNDEFINED) || isAbsoluteObject(s)) continue;
        uint32_t size = typeSize(s->type);
        if (size == 0) continue;
        uint32_t mask = alignMaskOf(s->type);
        offset = (offset + mask) & ~mask;
        offset += size;
    }
    d.sizeConst = offset;

    sortList(d.idataObjects);
    sortList(d.nvObjects);
    sortList(d.bssObjects);
    d.idataTotal = sumSizes(d.idataObjects, false);
    d.nvTotal = sumSizes(d.nvObjects, true);
    d.bssTotal = sumSizes(d.bssObjects, true);
    asmwriter().sizeStrings = d.sizeStrings;
    asmwriter().sizeConst = d.sizeConst;
}

namespace {


constexpr unsigned kMsgTooMany = 240;
constexpr unsigned kMsgNoTree = 713;
constexpr unsigned kMsgBitInit = 732;
constexpr unsigned kMsgStaticSizeZero = 744;
constexpr unsigned kMsgAbsInit = 1349;
constexpr unsigned kMsgBitFieldWidth = 1376;

// The initializer list being walked and the position in it.
struct InitWalk {
    Vector *list = nullptr;
    unsigned next = 0;
};
InitWalk g_walk;

bool isFunctionPointer(TypeNode *t) {
    TypeNode *u = typeUnqual(t);
    return u != nullptr && u->kind == TK_POINTER && isFunctionType(u->inner);
}

// The next initializer expression as a tree; nullptr (message 713) when the
// list ran out or the expression cannot be rebuilt.
ExprNode *nextInitTree() {
    if (g_walk.list == nullptr) return newOpNode0(OP_EMPTY);
    ExprNode *tree = nullptr;
    if (g_walk.next < vec_size(g_walk.list)) {
        auto *seq = static_cast<Vector *>(vec_get(g_walk.list, g_walk.next++));
        tree = seqToTree(seq);
        if (tree != nullptr) tree = simplifyTree(tree);
    }
    if (tree == nullptr) alert_report(kMsgNoTree);
    return tree;
}

// Takes the next expression that is not an assembly line (generated when
// emitting, else dropped).
ExprNode *nextValue(bool emit) {
    for (;;) {
        ExprNode *e = nextInitTree();
        if (e == nullptr || e->op != OP_ASM) return e;
        if (emit) genStatement(e);
        else freeTree(e);
    }
}

MemoryRegion *regionOf(Symbol *s) { return s->region != nullptr ? s->region : regiontables().data; }

PsectDesc *regionPsect(Symbol *s, unsigned which) { return regionOf(s)->psects[which]; }

PsectSubject subjectOf(Symbol *s) {
    PsectSubject p;
    p.asmName = s->asmName;
    p.absolute = (s->flags & SF_ABSOLUTE) != 0;
    p.inConstObjects = s->dataList == DL_CONST;
    p.absConstInCode = p.absolute && s->initList != nullptr && vec_size(s->initList) != 0 &&
                       regionOf(s)->space == 0;
    return p;
}

void select(Symbol *s, PsectDesc *desc) {
    if (desc == nullptr) return;
    PsectSubject p = subjectOf(s);
    selectPsect(&p, desc);
}

// To prepare an object: its declaration becomes the source position, its
// interrupt levels the current ones, and its label counts as written.
void prepare(Symbol *s) {
    useSymbolPosition(s);
    if (s->levelMask != 0 && !gen.dryRun) gen.curLevelMask = s->levelMask;
    s->flags |= SF_LABEL_WRITTEN;
}

void writeValue(Symbol *s) {
    if (s->initList == nullptr || vec_size(s->initList) == 0) return;
    InitWalk saved = g_walk;
    g_walk.list = s->initList;
    g_walk.next = 0;
    ExprNode *first = nextInitTree();
    walkInitializer(s->type, first, true, false, s);
    g_walk = saved;
}

void lineAt(Symbol *s, bool force) {
    if (s->srcFile != nullptr) emitLineDirective(s->srcLine, s->srcFile, force);
}

void addOnce(std::vector<Symbol *> &list, Symbol *s) {
    if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
}

// The assembler text of a constant address: an object, a member of one, a
// string constant, or one of these plus a constant.
bool addressText(const ExprNode *n, std::string &out) {
    while (n != nullptr && n->op == OP_CONV && n->left != nullptr) n = n->left;
    if (n == nullptr) return false;
    if (n->op == OP_STRING) {
        int32_t label = n->left != nullptr && n->left->op == OP_CONST ? n->left->value : n->value;
        Symbol *str = strLabelSym(static_cast<uint32_t>(label));
        out = str != nullptr && str->asmName != nullptr ? str->asmName : "STR_" + std::to_string(label);
        return true;
    }
    if (n->op == OP_ADD && n->right != nullptr && n->right->op == OP_CONST) {
        if (!addressText(n->left, out)) return false;
        out += "+" + std::to_string(n->right->value);
        return true;
    }
    if (n->op != OP_ADDR || n->left == nullptr) return false;
    const ExprNode *x = n->left;
    uint32_t offset = 0;
    if (x->op == OP_MEMBER && x->left != nullptr && x->right != nullptr) {
        TypeNode *st = typeUnqual(x->left->type);
        if (st == nullptr || st->kind != TK_STRUCT || st->members == nullptr ||
            static_cast<size_t>(x->right->value) >= vec_size(st->members))
            return false;
        offset = static_cast<Symbol *>(vec_get(st->members, static_cast<size_t>(x->right->value)))->offset;
        x = x->left;
    }
    if (x->op != OP_ID || x->sym == nullptr) return false;
    out = x->sym->asmName != nullptr ? x->sym->asmName : x->sym->name;
    if (isFunctionType(x->sym->type)) out = "(fp_" + out + "-fpbase)";
    if (offset != 0) out += "+" + std::to_string(offset);
    return true;
}

// A data value that no code rule covers, written byte by byte: return
// instructions in program-space psects, else data bytes. False when the
// value is not a constant or an address.
bool writeValueBytes(ExprNode *def) {
    ExprNode *v = def->left;
    if (v == nullptr) return false;
    uint32_t size = def->type != nullptr ? typeSize(def->type) : nodeSize(v);
    if (size == 0) size = nodeSize(v);
    uint32_t kind = asmwriter().pendingKind & kPsectKindMask;
    bool code = kind == 4 || kind == 10 || kind == 11 || kind == 13 || kind == 14 || kind == 18;
    auto byte = [&](const std::string &text) { asmPrintf(code ? "\tretlw\t%s\n" : "\tdb\t%s\n", text.c_str()); };
    const ExprNode *k = v;
    while (k->op == OP_CONV && k->left != nullptr) k = k->left;
    if (k->op == OP_CONST) {
        uint32_t value = static_cast<uint32_t>(k->value);
        int64_t wide = k->value;
        for (uint32_t i = 0; i < size; ++i)
            byte(std::to_string(i < 4 ? (value >> (8 * i)) & 0xFF : (wide < 0 ? 0xFF : 0)));
        return true;
    }
    if (k->op == OP_FCONST) {
        uint32_t bits = floatBits(k->fvalue, size);
        for (uint32_t i = 0; i < size; ++i) byte(std::to_string(i < 4 ? (bits >> (8 * i)) & 0xFF : 0));
        return true;
    }
    // An address widened with the bits of its bank pair: those are the
    // high byte of the address itself.
    if (ExprNode *x = widenedBankPointer(const_cast<ExprNode *>(k))) k = x;
    std::string name;
    if (addressText(k, name)) {
        // A pointer into program memory holds what the code rules load for
        // the same address: one byte counts from the string table's base
        // (on Qel14E from the table itself); two bytes mark program memory
        // in bit 15, and count from the base too while the string table is
        // short.
        constexpr unsigned kPtrToConst = 118;
        if ((size == 1 || size == 2) && (evalPredicate(v, kPtrToConst) || evalPredicate(k, kPtrToConst))) {
            if (size == 1 && (gen.mFlags & MF_QEL14E)) {
                byte("low(" + name + "-__stringtab)");
            } else if (size == 1 || ((gen.mFlags & MF_QELREGULAR) && smallConstData())) {
                byte("low(" + name + "-__stringbase)");
                if (size == 2) byte("128");
            } else {
                byte("low(" + name + ")");
                byte("high(" + name + ")|128");
            }
            return true;
        }
        static const char *const kPart[4] = {"low(%s)", "high(%s)", "low highword(%s)", "high highword(%s)"};
        for (uint32_t i = 0; i < size; ++i) {
            std::string part = i < 4 ? kPart[i] : "0";
            size_t at = part.find("%s");
            if (at != std::string::npos) part.replace(at, 2, name);
            byte(part);
        }
        return true;
    }
    return false;
}

// One data-definition statement of a value of type t, through the code
// rules; a constant or address that no rule covers is written by its bytes.
void defineValue(ExprNode *value, TypeNode *t) {
    ExprNode *def = simplifyTree(newOpNode(OP_SIDE, value, nullptr));
    if (def == nullptr) return;
    if (t != nullptr) def->type = t;
    if (def->op == OP_SIDE && tryMatch(def, ruletab::kStatementGoal, regmodel().availRegs) != 0 && !gen.dryRun &&
        writeValueBytes(def)) {
        freeTree(def);
        return;
    }
    genStatement(def);
}

// The size of an initializer value: its type's, or for a conversion
// whose node has no type yet the type converted to.
uint32_t valueSize(const ExprNode *node) {
    uint32_t size = nodeSize(node);
    if (size == 0 && node->op == OP_CONV && node->right != nullptr) size = typeSize(node->right->type);
    return size;
}

// The pointer-target record of an initializer value and its level: the
// node's own, else what the shape of the value says (the address of an
// object or member, a string, an array or pointer variable).
PointerInfo *valueTargets(ExprNode *node, int &level) {
    while (node != nullptr && node->op == OP_CONV && node->targets == nullptr) node = node->left;
    if (node == nullptr) return nullptr;
    if (node->targets != nullptr) {
        level = node->level;
        return static_cast<PointerInfo *>(node->targets);
    }
    if (node->op == OP_STRING) {
        level = 0;
        int32_t label = node->left != nullptr && node->left->op == OP_CONST ? node->left->value : node->value;
        Symbol *str = strLabelSym(static_cast<uint32_t>(label));
        return str != nullptr ? symPointerInfo(str) : nullptr;
    }
    if (node->op == OP_ADDR && node->left != nullptr) {
        ExprNode *x = node->left;
        if (x->op == OP_ID && x->sym != nullptr) {
            level = 0;
            return symPointerInfo(x->sym);
        }
        if (x->op == OP_MEMBER && x->left != nullptr && x->left->op == OP_ID && x->left->sym != nullptr &&
            x->right != nullptr) {
            TypeNode *st = typeUnqual(x->left->sym->type);
            if (st != nullptr && st->kind == TK_STRUCT && st->members != nullptr &&
                static_cast<size_t>(x->right->value) < vec_size(st->members)) {
                auto *m = static_cast<Symbol *>(vec_get(st->members, static_cast<size_t>(x->right->value)));
                level = 0;
                return symPointerInfo(memberCopy(x->left->sym, m, 0));
            }
            level = 0;
            return symPointerInfo(x->left->sym);
        }
    }
    if (node->op == OP_ID && node->sym != nullptr) {
        TypeNode *u = typeUnqual(node->sym->type);
        if (u != nullptr && (u->kind == TK_ARRAY || u->kind == TK_FUNCTION)) {
            level = 0;
            return symPointerInfo(node->sym);
        }
        if (u != nullptr && u->kind == TK_POINTER) {
            level = 1;
            return symPointerInfo(node->sym);
        }
    }
    return nullptr;
}

// The label symbol of a string constant.
Symbol *stringSymbol(StringConst *sc) {
    if (sc->symbol == nullptr) sc->symbol = strLabelSym(sc->label);
    if (sc->symbol == nullptr) {
        // Until the compiler-made symbols are there: a symbol of that name.
        std::string name = "STR_" + std::to_string(sc->label);
        sc->symbol = symLookup(sc_intern(name.c_str()));
        if (sc->symbol->asmName == nullptr) sc->symbol->asmName = sc->symbol->labelName = sc->symbol->name;
    }
    return sc->symbol;
}

// A structure or union initializer.
uint32_t walkStruct(TypeNode *u, bool emit, bool nested, Symbol *owner) {
    uint32_t c = 0;
    if (!nested) {
        ExprNode *drop = nextValue(emit);
        if (drop != nullptr) freeTree(drop);
    }
    Vector *members = u->members;
    size_t n = members != nullptr ? vec_size(members) : 0;
    bool unitOpen = false;
    uint32_t unitValue = 0;
    TypeNode *unitType = nullptr;
    auto flushUnit = [&]() {
        if (!unitOpen) return;
        unitOpen = false;
        if (emit) c += walkInitializer(unitType, newTypedConst(static_cast<int32_t>(unitValue), unitType), emit, false, nullptr);
        unitValue = 0;
    };
    bool ended = false;
    for (size_t i = 0; i < n; ++i) {
        ExprNode *e = nextValue(emit);
        if (e == nullptr) {
            ended = true;
            break;
        }
        if (e->op == OP_EMPTY) {
            freeTree(e);
            ended = true;
            break;
        }
        auto *m = static_cast<Symbol *>(vec_get(members, i));
        uint32_t mask = alignMaskOf(m->type);
        if (!m->bitField && (c & mask) != 0) {
            uint32_t aligned = (c + mask) & ~mask;
            if (emit) emitSpace(aligned - c);
            c = aligned;
        }
        if (m->bitField) {
            if (emit) {
                uint32_t width = m->bitWidth;
                uint32_t fieldMask = width >= 32 ? 0xffffffffu : (1u << width) - 1;
                const ExprNode *k = e;
                while (k != nullptr && k->op == OP_CONV && k->left != nullptr) k = k->left;
                if (k != nullptr && k->op == OP_CONST) {
                    uint32_t v = static_cast<uint32_t>(k->value);
                    if ((v & ~fieldMask) != 0 && static_cast<int32_t>(v) != -1)
                        alert_report(kMsgBitFieldWidth, static_cast<int32_t>(v), width);
                    unitValue |= (v & fieldMask) << m->bitOffset;
                }
                unitOpen = true;
                unitType = m->type;
            }
            freeTree(e);
            auto *following = i + 1 < n ? static_cast<Symbol *>(vec_get(members, i + 1)) : nullptr;
            if (following == nullptr || following->offset != m->offset) flushUnit();
            continue;
        }
        flushUnit();
        Symbol *memberOwner = nullptr;
        if (owner != nullptr) {
            PointerInfo *rec = memberInfo(m, symPointerInfo(owner), 0);
            memberOwner = rec != nullptr ? rec->sym : nullptr;
        }
        c += walkInitializer(m->type, e, emit, false, memberOwner);
        if (u->flags & TF_UNION) {
            // One value initialises a union.
            ExprNode *rest = nextValue(emit);
            if (rest != nullptr && rest->op != OP_EMPTY) alert_report(kMsgTooMany);
            if (rest != nullptr) freeTree(rest);
            ended = true;
            break;
        }
    }
    flushUnit();
    if (!ended) {
        // Every member has its value: the closing ".." follows.
        ExprNode *close = nextValue(emit);
        if (close != nullptr && close->op != OP_EMPTY) alert_report(kMsgTooMany);
        if (close != nullptr) freeTree(close);
    }
    if (!nested) {
        ExprNode *drop = nextValue(emit);
        if (drop != nullptr) freeTree(drop);
    }
    return c;
}

}  // namespace

uint32_t walkInitializer(TypeNode *type, ExprNode *node, bool emit, bool nested, Symbol *owner) {
    uint32_t c = 0;
    if (node != nullptr && node->op == OP_LABEL) {
        freeTree(node);
        TypeNode *u = typeUnqual(type);
        if (u != nullptr && u->kind == TK_ARRAY) {
            for (;;) {
                ExprNode *e = nextValue(emit);
                if (e == nullptr) break;
                if (e->op == OP_EMPTY) {
                    freeTree(e);
                    break;
                }
                c += walkInitializer(typeInner(type), e, emit, true, owner);
            }
        } else if (u != nullptr && u->kind == TK_STRUCT) {
            c = walkStruct(u, emit, nested, owner);
        }
    } else if (node != nullptr) {
        if (emit && isBitType(type)) alert_report(kMsgBitInit);
        TypeNode *ut = typeUnqual(type);
        c = ut != nullptr && ut->kind == TK_POINTER ? typeSize(type) : valueSize(node);
        if (isFunctionPointer(type) && node->op == OP_ADDR && node->left != nullptr && node->left->op == OP_ID &&
            node->left->sym != nullptr)
            node->left->sym->locFlags |= LF_ADDRESS_TAKEN;
        if (emit) {
            ExprNode *value = node;
            if (isFunctionPointer(type) && value->op == OP_ADDR && value->left != nullptr &&
                value->left->sym != nullptr && (value->left->sym->locFlags & LF_NEVER_READ)) {
                TypeNode *vt = value->type;
                freeTree(value);
                value = newTypedConst(0, vt);
            }
            // A pointer value wider than the element, its size settled apart
            // (an address in the upper bank pair widened with its bank bits
            // while the element takes one byte), is cut to the element. A
            // narrower one is laid down at the element's size as it is.
            bool wider = ut != nullptr && ut->kind == TK_POINTER && !isFunctionPointer(type) &&
                         typeIsPointer(value->type) && !isFunctionPointer(value->type) &&
                         typeSize(value->type) > typeSize(type);
            // On Qel14E a program-memory address widened by a cast and cut
            // again is no longer an address the data lines can name: the
            // value is read again with its conversions made to the element.
            if (wider && (gen.mFlags & MF_QEL14E) && g_walk.list != nullptr && g_walk.next != 0 &&
                g_walk.next <= vec_size(g_walk.list)) {
                ExprNode *raw = seqToTree(static_cast<Vector *>(vec_get(g_walk.list, g_walk.next - 1)));
                for (ExprNode *c = raw; c != nullptr && c->op == OP_CONV && typeIsPointer(c->type) &&
                                        !isFunctionPointer(c->type);
                     c = c->left) {
                    c->type = type;
                    if (c->right != nullptr && c->right->op == OP_TYPE) c->right->type = type;
                }
                if (raw != nullptr) raw = simplifyTree(raw);
                if (raw != nullptr && typeIsPointer(raw->type) && typeSize(raw->type) == typeSize(type)) {
                    freeTree(value);
                    value = raw;
                    wider = false;
                } else if (raw != nullptr) {
                    freeTree(raw);
                }
            }
            if (wider) value = resizePointerValue(value, type);
            defineValue(value, owner != nullptr ? type : nullptr);
        } else {
            if (owner != nullptr) {
                int level = 0;
                if (PointerInfo *from = valueTargets(node, level)) addPointerFlow(symPointerInfo(owner), 1, from, level);
            }
            freeTree(node);
        }
    }
    uint32_t size = typeSize(type);
    if (size > c) {
        if (emit) emitSpace(size - c);
        c = size;
    } else if (size != 0 && size < c) {
        alert_report(kMsgTooMany);
    }
    return c;
}

uint32_t measureInitializer(Symbol *obj) {
    if (obj->initList == nullptr || vec_size(obj->initList) == 0) return 0;
    InitWalk saved = g_walk;
    g_walk.list = obj->initList;
    g_walk.next = 0;
    ExprNode *first = nextInitTree();
    uint32_t c = walkInitializer(obj->type, first, false, false, obj);
    g_walk = saved;
    return c;
}

namespace {

// What the start-up code reads of the regions.
std::vector<RamRegionView> ramViews(const std::vector<MemoryRegion *> &regions) {
    std::vector<RamRegionView> views;
    for (MemoryRegion *r : regions) {
        if (r->psects[RP_BSS] == nullptr) continue;
        RamRegionView v;
        v.name = r->name;
        v.bank = r->bank;
        v.serial = r->serial;
        v.bitsPerUnit = r->unitBits;
        v.start = r->low;
        v.clearBytes = r->clearBytes;
        v.initBytes = r->initBytes;
        v.bssName = r->psects[RP_BSS]->nameFormat;
        if (r->psects[RP_DATA] != nullptr) v.dataName = r->psects[RP_DATA]->nameFormat;
        if (r->psects[RP_IDATA] != nullptr) v.idataName = r->psects[RP_IDATA]->nameFormat;
        v.linear = (r->flags & RF_LINEAR) != 0;
        views.push_back(std::move(v));
    }
    return views;
}

void emitRegionData(const std::vector<MemoryRegion *> &regions) {
    bool anyClear = false, anyInit = false;
    for (MemoryRegion *r : regions) {
        uint32_t bytes = 0, bits = 0;
        for (Symbol *s : r->uninit) {
            if (isBitType(s->type)) continue;
            useSymbolPosition(s);
            emitObjectDef(s);
            bytes += typeSize(s->type);
        }
        for (Symbol *s : r->uninit) {
            if (!isBitType(s->type)) continue;
            emitObjectDef(s);
            ++bits;
        }
        r->clearBytes = bytes + (bits + 7) / 8;
        bytes = bits = 0;
        for (Symbol *s : r->init) {
            if (isBitType(s->type)) continue;
            if ((s->flags & SF_ABSOLUTE) && !(s->flags & (SF_LINEAR_ADDRESS | SF_LINEAR_PLACED)))
                alert_report(kMsgAbsInit, s->asmName);
            select(s, r->psects[RP_DATA]);
            useSymbolPosition(s);
            lineAt(s, true);
            emitObjectDef(s);
            bytes += typeSize(s->type);
        }
        for (Symbol *s : r->init) {
            if (!isBitType(s->type)) continue;
            select(s, r->psects[RP_DATA]);
            emitObjectDef(s);
            ++bits;
        }
        r->initBytes = bytes + (bits + 7) / 8;
        anyClear |= r->clearBytes != 0;
        anyInit |= r->initBytes != 0;
    }
    if (anyClear && (gen.runtimeFlags & RT_CLEAR)) emitClearRam(ramViews(regions));
    if (anyInit && (gen.runtimeFlags & RT_INIT)) emitInitRam(ramViews(regions));
    if (gen.libraryModule && ((anyClear && (gen.runtimeFlags & RT_CLEAR)) || (anyInit && (gen.runtimeFlags & RT_INIT))))
        emitLibraryInitEnd();
}

std::string floatText(double v) {
    if (v < -1.7976931348623157e+308) return "-1.797693134862316e+308";
    if (v > 1.7976931348623157e+308) return "1.797693134862316e+308";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%#.17g", v);
    return buf;
}

}  // namespace

void emitData() {
    DataLayout &d = datalayout();
    RegionTables &rt = regiontables();
    if (gen.dryRun) return;

    // Objects with initial values.
    for (Symbol *s : d.idataObjects) {
        if (s->storage == 4 || s->storage == 5) emitGlobalDecl(s);
        MemoryRegion *r = regionOf(s);
        if (r != rt.abs && r->psects[RP_IDATA] != nullptr) {
            addOnce(r->init, s);
            continue;
        }
        if ((s->flags & SF_ABSOLUTE) && !(s->flags & (SF_LINEAR_ADDRESS | SF_LINEAR_PLACED))) {
            alert_report(kMsgAbsInit, s->asmName);
            continue;
        }
        select(s, r->psects[RP_DATA]);
        emitLabel(s);
        prepare(s);
        writeValue(s);
    }
    for (Symbol *s : d.idataObjects) {
        MemoryRegion *r = regionOf(s);
        if (r == rt.abs || r->psects[RP_IDATA] == nullptr) continue;
        select(s, r->psects[RP_IDATA]);
        useSymbolPosition(s);
        lineAt(s, false);
        flushPsect(false);
        asmDirect(std::string("\n;initializer for ") + (s->asmName ? s->asmName : "") + "\n");
        prepare(s);
        writeValue(s);
    }

    // Constants in program memory.
    for (Symbol *s : d.constObjects) {
        if ((s->flags & (SF_UNDEFINED | SF_ABSOLUTE)) || typeSize(s->type) != 0) continue;
        select(s, regionPsect(s, RP_IDATA));
        useSymbolPosition(s);
        lineAt(s, true);
        emitLabel(s);
        prepare(s);
        writeValue(s);
    }
    for (Symbol *s : d.constObjects)
        if (s->storage == 4 || s->storage == 5) emitGlobalDecl(s);
    uint32_t offset = 0;
    for (Symbol *s : d.constObjects) {
        uint32_t size = typeSize(s->type);
        if ((s->flags & (SF_UNDEFINED | SF_ABSOLUTE)) || size == 0) continue;
        uint32_t mask = alignMaskOf(s->type);
        for (; (offset & mask) != 0; ++offset) {
            TypeNode *uc = typeNamed("uc");
            defineValue(newTypedConst(0, uc), uc);
        }
        select(s, regionPsect(s, RP_IDATA));
        useSymbolPosition(s);
        lineAt(s, true);
        emitLabel(s);
        prepare(s);
        writeValue(s);
        endStringTextPiece();
        offset += size;
    }
    for (Symbol *s : d.constObjects) {
        if (!(s->flags & SF_ABSOLUTE) || (s->flags & SF_UNDEFINED)) continue;
        if (s->initList == nullptr || vec_size(s->initList) == 0) {
            emitObjectDef(s);
            continue;
        }
        select(s, regionPsect(s, RP_IDATA));
        flushPsect(true);
        emitLabel(s);
        prepare(s);
        writeValue(s);
    }

    // Objects without initial value, then persistent and absolute ones.
    for (int pass = 0; pass < 2; ++pass) {
        for (Symbol *s : pass == 0 ? d.bssObjects : d.nvObjects) {
            useSymbolPosition(s);
            if (s->storage == 5 && !isBitType(s->type) && typeSize(s->type) == 0)
                alert_report(kMsgStaticSizeZero, s->asmName);
            if (s->storage == 4 || s->storage == 5) emitGlobalDecl(s);
            if (s->flags & SF_UNDEFINED) continue;
            if (pass == 0) addOnce(regionOf(s)->uninit, s);
            else emitObjectDef(s);
        }
    }

    // String constants, then the tails shared into them.
    if (!gen.stringConsts.empty()) {
        selectPsect(nullptr, &psectTable[constPsectRow()]);
        flushPsect(false);
        std::vector<StringConst *> strings = gen.stringConsts;
        std::stable_sort(strings.begin(), strings.end(), [](const StringConst *a, const StringConst *b) {
            if (a->length != b->length) return a->length > b->length;
            return a->serial > b->serial;
        });
        std::stable_partition(strings.begin(), strings.end(), [](const StringConst *s) { return s->length == 0; });
        for (StringConst *sc : strings) {
            genStatement(newOpNode(OP_LABEL, newIdNode(stringSymbol(sc)), nullptr));
            emitStringRetlw(sc->bytes.data(), sc->length);
        }
    }
    for (StringConst *sc : gen.sharedStrings) {
        if (sc->host == nullptr) continue;
        asmPrintf("%s\tequ\t%s+%u\n", stringSymbol(sc)->asmName, stringSymbol(sc->host)->asmName, sc->offset);
    }

    // The floating constants that the code refers to.
    for (size_t i = 0; i < d.floatPool.size(); ++i) {
        const DataLayout::FloatConst &f = d.floatPool[i];
        std::string text = floatText(f.value);
        emitFloatConst(static_cast<unsigned>(i + 1), text.c_str(), f.size, floatBits(f.value, f.size));
    }

    if (gen.asmFileName != nullptr) emitLineDirective(0, gen.asmFileName, false);

    // The start-up code that clears and initialises RAM. It belongs to the
    // program's own module, which jumps to _main; a library module has none.
    if (!gen.libraryModule) emitStartInit();
    emitRegionData(rt.all);
    if (!gen.libraryModule) emitEndInit();
}

unsigned floatPoolIndex(ExprNode *fconst) {
    DataLayout &d = datalayout();
    uint32_t size = typeSize(fconst->type);
    uint32_t quals = typeQualBits(fconst->type);
    double v = fconst->fvalue;
    for (size_t i = 0; i < d.floatPool.size(); ++i) {
        const DataLayout::FloatConst &f = d.floatPool[i];
        if (f.size == size && f.value == v && f.quals == quals) return static_cast<unsigned>(i + 1);
    }
    d.floatPool.push_back({v, size, quals});
    return static_cast<unsigned>(d.floatPool.size());
}

bool isLeafFunction(Symbol *sym) {
    if (sym == nullptr || !isFunctionType(sym->type) || sym->kind == 'N') return false;
    return !callGraphHasEdges(sym);
}

const char *mapPsectName(const char *name) {
    if (name == nullptr) return name;
    // A numbered name format ("text%u") maps as its plain name.
    std::string key = name;
    if (key.size() > 2 && key.compare(key.size() - 2, 2, "%u") == 0) key.erase(key.size() - 2);
    if (key == "text" && gen.curFunc != nullptr && gen.curFunc->ownPsect != nullptr) return gen.curFunc->ownPsect;
    auto file = gen.psectMapTable.find(gen.curSrcFile != nullptr ? gen.curSrcFile : "");
    if (file != gen.psectMapTable.end()) {
        auto target = file->second.find(key);
        if (target != file->second.end()) return sc_intern(target->second.c_str());
    }
    return name;
}

bool isPsectMapped(const char *name) {
    for (const auto &file : gen.psectMapTable)
        if (name != nullptr && file.second.count(name) != 0) return true;
    return false;
}
