// Compiler-made symbols: frame symbols, value companions, parameter layout,
// temporaries, string-constant and absolute-address symbols, call targets
// and the names of colliding file-level statics.
#include "funcsyms.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "alert.h"
#include "asmwriter.h"
#include "exprnode.h"
#include "genmar.h"
#include "icode.h"
#include "opnode.h"
#include "osdep.h"
#include "pcreader.h"
#include "pointers.h"
#include "regions.h"
#include "regmodel.h"
#include "simplify.h"
#include "stringcache.h"
#include "symtypes.h"
#include "targethooks.h"
#include "targetmem.h"
#include "treewalk.h"
#include "wholeprog_calls.h"

namespace {

struct FuncSymTables {
    std::unordered_map<std::string, Symbol *> staticNames;
    std::unordered_map<uint32_t, Symbol *> strings;
    std::unordered_map<uint32_t, Symbol *> absFuncs;
};

FuncSymTables &tables() {
    static FuncSymTables t;
    return t;
}

bool isFunctionType(TypeNode *t) {
    TypeNode *u = typeUnqual(t);
    return u && u->kind == TK_FUNCTION;
}

bool isReentrant(const Symbol *fn) { return (fn->locFlags & LF_REENTRANT) != 0; }

bool isConstExternOrStatic(Symbol *s) {
    return (s->storage == 4 || s->storage == 5) && (typeQualBits(s->type) & kQualConst) != 0;
}

// The region of a frame, parameter or temporary of function fn. A frame of
// the compiled stack gets its region when the compiled stack is laid out.
MemoryRegion *frameRegion(Symbol *fn, Symbol *s) {
    if (isReentrant(fn)) return regiontables().stack;
    if (isConstExternOrStatic(s)) return regiontables().code;
    return nullptr;
}

// The function type a pointer type leads to (through pointer, function and
// array levels, one qualifier skipped at each), or nullptr.
TypeNode *pointedFunction(TypeNode *t) {
    for (int depth = 0; t && depth < 256; ++depth) {
        TypeNode *u = typeUnqual(t);
        if (!u) return nullptr;
        if (u->kind == TK_POINTER) {
            TypeNode *in = typeUnqual(u->inner);
            if (in && in->kind == TK_FUNCTION) return in;
            t = u->inner;
        } else if (u->kind == TK_FUNCTION || u->kind == TK_ARRAY) {
            t = u->inner;
        } else {
            return nullptr;
        }
    }
    return nullptr;
}

uint32_t alignMaskOf(TypeNode *t) {
    TypeNode *u = typeBase(t);
    return u ? u->alignMask : 0;
}

// Names a frame symbol "prefix" + label, or "prefix" + the collision-free
// name when another file-level object already holds that name.
void nameFrameSym(Symbol *fn, Symbol *s, const char *prefix, const char *label) {
    s->labelName = label;
    s->asmName = sc_printf("%s%s", prefix, label);
    if (fn->storage == 4 || fn->storage == 5) {
        if (!staticNameEnter(s->asmName, fn)) s->asmName = sc_printf("%s%s", prefix, localStaticName(s));
    }
}

// A data pointer's type node of its own, with the size it has now, for a
// temporary made while the pointer targets are still gathered. A temporary
// takes its type from the value it holds, often the declared type of a
// structure member or of a variable; the pointer sizing gives every holder
// of one pointer node the largest size any of them needs, so a temporary
// that may also point elsewhere would widen the member in the structure's
// layout while the code that reads the member keeps the size the member's
// own targets call for. One made later gathers no targets of its own and
// keeps sharing the node, so that it follows the node's size.
TypeNode *ownPointerType(TypeNode *type) {
    TypeNode *u = typeUnqual(type);
    if (gen.pointGraphCompleted || !u || u->kind != TK_POINTER || isFunctionType(u->inner)) return type;
    TypeNode *c = typeCopy(type);
    TypeNode *pc = typeUnqual(c);
    if (!pc || pc->kind != TK_POINTER) return type;
    pc->size = u->size;
    return c;
}

Symbol *makeTemp(Symbol *fn, TypeNode *type, bool listed) {
    type = ownPointerType(type);
    Symbol *t = newMadeSym();
    t->asmName = sc_printf("%s$%u", fn ? fn->asmName : "", t->serial);
    t->labelName = t->asmName;
    t->storage = 2;
    t->owner = fn;
    // A temporary has no declaration of its own: messages about it name the
    // function it belongs to, not the file read last (often a library one).
    if (fn && fn->srcFile && *fn->srcFile) {
        t->srcFile = fn->srcFile;
        t->srcLine = fn->srcLine;
    }
    t->kind = 'F';
    t->type = type ? type : typeVoid();
    if (fn) t->region = frameRegion(fn, t);
    TypeNode *u = typeUnqual(t->type);
    if (u && u->kind == TK_POINTER) symPointerInfo(t);
    TypeNode *b = typeUnqual(t->type);
    while (b && b->kind == TK_ARRAY) b = typeUnqual(b->inner);
    if (b && b->kind == TK_POINTER && isFunctionType(b->inner)) funcPtrParamSyms(t);
    if (u && u->arith == AC_BIT && u->kind == TK_BASIC) t->type = typeNamed("uc");
    if (fn) {
        fn->autos.push_back(t);
        if (listed) fn->temps.push_back(t);
    }
    setVarRegion(t);
    return t;
}

}  // namespace

Symbol *newMadeSym() {
    Symbol *s = symNew("Fake");
    s->asmName = s->name;
    s->labelName = s->name;
    s->debugName = nullptr;
    s->srcFile = gen.curSrcFile;
    s->srcLine = gen.curSrcLine;
    s->flags = SF_MADE;
    s->blockLevel = gen.blockLevel;
    return s;
}

Symbol *newAbsArray(const char *name, uint32_t qual, uint32_t count, uint32_t address) {
    Symbol *s = newMadeSym();
    s->asmName = sc_intern(name);
    s->labelName = s->asmName;
    s->storage = 4;
    TypeNode *arr = typeDerive(typeNamed("uc"), TK_ARRAY);
    setArrayCount(arr, count);
    s->type = qual ? typeQualify(arr, qual) : arr;
    s->flags |= SF_ABS_ADDR | SF_ABSOLUTE;
    s->address = address;
    setVarRegion(s);
    return s;
}

Symbol *staticNameLookup(const char *asmName) {
    auto it = tables().staticNames.find(asmName);
    return it == tables().staticNames.end() ? nullptr : it->second;
}

bool staticNameEnter(const char *asmName, Symbol *sym) { return tables().staticNames.emplace(asmName, sym).second; }

void funcFrameSymsRenamed(Symbol *fn) {
    const char *label = fn->labelName ? fn->labelName : fn->asmName;
    for (auto [area, prefix] : {std::pair{fn->paramArea, "?"}, std::pair{fn->autoArea, "??"}}) {
        if (!area) continue;
        auto it = tables().staticNames.find(area->asmName);
        if (it != tables().staticNames.end() && it->second == fn) tables().staticNames.erase(it);
        nameFrameSym(fn, area, prefix, label);
    }
}

void funcFrameSyms(Symbol *fn) {
    if (!fn || fn->paramArea) return;
    bool function = isFunctionType(fn->type);
    const char *label = function ? (fn->labelName ? fn->labelName : fn->asmName) : fn->asmName;
    if (!label) label = "";

    Symbol *p = newMadeSym();
    fn->paramArea = p;  // set first: valueSym below may come back here
    p->owner = fn;
    p->storage = 1;
    p->blockLevel = fn->blockLevel;
    if (isReentrant(fn)) {
        p->locFlags |= LF_REENTRANT;
        p->offset = 0;
    } else if (fn->flags & SF_ABS_ADDR) {
        p->flags |= fn->flags & SF_ABSOLUTE;
    }
    p->region = frameRegion(fn, p);
    nameFrameSym(fn, p, "?", label);
    p->flags |= SF_NO_PREFIX;
    p->kind = 'F';

    Symbol *a = newMadeSym();
    fn->autoArea = a;
    a->owner = fn;
    a->storage = 2;
    a->blockLevel = fn->blockLevel;
    a->locFlags |= p->locFlags & LF_REENTRANT;
    a->region = frameRegion(fn, a);
    nameFrameSym(fn, a, "??", label);
    a->flags |= SF_NO_PREFIX;
    a->kind = 'F';

    // The area holds the result, but the pointer it may be is sized with the
    // area's own targets (the arguments stored there): a type of its own.
    TypeNode *result = valueSym(fn)->type;
    TypeNode *ru = typeUnqual(result);
    p->type = ru && ru->kind == TK_POINTER ? typeDerive(ru->inner, TK_POINTER) : result;
    setVarRegion(p);
    setVarRegion(a);
}

Symbol *funcParamSym(Symbol *fn) {
    if (!fn) return nullptr;
    funcFrameSyms(fn);
    if (isReentrant(fn)) fn->paramArea->offset = 0;
    return fn->paramArea;
}

Symbol *funcAutoSym(Symbol *fn) {
    if (!fn) return nullptr;
    funcFrameSyms(fn);
    return fn->autoArea;
}

Symbol *valueSym(Symbol *sym) {
    if (!sym) return nullptr;
    if (sym->valueCompanion) return sym->valueCompanion;
    Symbol *v = newMadeSym();
    sym->valueCompanion = v;
    v->asmName = sc_printf("sp_%s", sym->asmName ? sym->asmName : "");
    v->labelName = v->asmName;
    v->owner = sym->owner;
    v->storage = sym->storage;
    v->region = sym->region;
    v->blockLevel = 0;

    TypeNode *t = sym->type;
    for (int guard = 0; guard < 256; ++guard) {
        TypeNode *u = typeUnqual(t);
        if (!u || u->kind != TK_POINTER || !u->inner) break;
        t = u->inner;
    }
    for (int guard = 0; guard < 256; ++guard) {
        TypeNode *u = typeUnqual(t);
        if (!u || (u->kind != TK_ARRAY && u->kind != TK_FUNCTION) || !u->inner) break;
        t = u->inner;
    }
    TypeNode *u = typeUnqual(t);
    if (u && u->kind == TK_POINTER) t = typeDerive(u->inner, TK_POINTER);
    v->type = t ? t : typeVoid();
    // The companion is its own, except when it points to a function that
    // returns a pointer: what a call through it returns is another value
    // (get()(0) of a function returning a pointer to a function that returns
    // a pointer to a function is not what get() returned).
    TypeNode *pointee = typeUnqual(v->type);
    pointee = pointee && pointee->kind == TK_POINTER ? typeUnqual(pointee->inner) : nullptr;
    if (!pointee || pointee->kind != TK_FUNCTION || !typeIsPointer(pointee->inner)) v->valueCompanion = v;
    funcPtrParamSyms(v);
    return v;
}

void funcPtrParamSyms(Symbol *sym) {
    if (!sym) return;
    if (!sym->paramListMade) {
        sym->paramListMade = true;
        if (TypeNode *f = pointedFunction(sym->type)) {
            unsigned n = vec_size(f->members);
            for (unsigned i = 0; i < n; ++i) {
                auto *t = static_cast<TypeNode *>(vec_get(f->members, i));
                Symbol *q = newMadeSym();
                q->asmName = sc_printf("%s$%u", sym->asmName ? sym->asmName : "", i);
                q->labelName = q->asmName;
                q->type = t ? t : typeVoid();
                q->storage = 1;
                q->blockLevel = sym->blockLevel;
                funcFrameSyms(sym);
                q->region = sym->paramArea->region;
                if (isReentrant(sym)) sym->paramArea->offset = 0;
                sym->params.push_back(q);
                q->owner = sym;
                q->paramReg = static_cast<uint32_t>(paramReg(sym->locFlags, q->type, static_cast<int>(i)));
                if (pointedFunction(q->type)) funcPtrParamSyms(q);
            }
        }
    }
    sym->labelName = sym->asmName;
}

namespace {
constexpr unsigned kMsgBitParam = 3512;

// The name as the source wrote it: the intermediate code puts an
// underscore before the names of functions and their parameters.
const char *sourceName(const Symbol *s) {
    const char *n = s->name ? s->name : "";
    return n[0] == '_' ? n + 1 : n;
}
}

uint32_t layoutParams(Symbol *fn) {
    if (!fn) return 0;
    Symbol *p = funcParamSym(fn);
    if (!fn->usedRegs) fn->usedRegs = regset_new();
    set_clear(fn->usedRegs);
    uint32_t size = 0;
    int index = 0;
    for (Symbol *s : fn->params) {
        // Bits are addressed in bit units, which a frame's byte slots do
        // not give: the caller has no way to store the argument.
        if (isBitType(s->type)) {
            SourceAtDeclaration at(s->srcFile, s->srcLine);
            alert_report_once(kMsgBitParam, sourceName(s), sourceName(fn));
        }
        s->locFlags |= LF_PARAM;
        s->flags |= SF_PARAM;
        s->flags &= ~SF_MEM_PARAM;
        s->storage = 1;
        unsigned r = static_cast<unsigned>(paramReg(fn->locFlags, s->type, index));
        // A Qel12 program puts every argument of a function of another
        // module in its parameter area (none in W): the library agrees.
        if (gen.libraryModule && targetmodel().family == kQel12 && isLibraryRoot(fn)) r = 0;
        s->reg = r;
        if (r == 0) {
            s->flags |= SF_MEM_PARAM;
            s->locFlags = (s->locFlags & ~0x6u) | LF_IN_MEMORY;
            uint32_t mask = alignMaskOf(s->type);
            size = (size + mask) & ~mask;
            if (!isReentrant(fn)) {
                s->region = p->region;
                s->offset = static_cast<uint16_t>(size + static_cast<int16_t>(p->offset) + fn->paramBase);
                // Its place in the compiled stack: inside the parameter area.
                s->address = p->address + s->offset;
            } else {
                s->offset = static_cast<uint16_t>(fn->paramBase + size);
            }
            size += typeSize(s->type);
        } else {
            s->locFlags |= LF_IN_REGISTER;
            set_union(fn->usedRegs, regSet(r));
            if (regmodel().funcUsedRegs) set_union(regmodel().funcUsedRegs, regSet(r));
            s->storage = 2;
        }
        s->paramReg = r;
        ++index;
    }
    return size;
}

uint32_t relayoutParams(Symbol *fn) {
    if (!fn) return 0;
    RegisterSet *used = fn->usedRegs != nullptr ? set_clone(fn->usedRegs) : nullptr;
    const uint32_t size = layoutParams(fn);
    if (used != nullptr) {
        set_union(fn->usedRegs, used);
        set_free(used);
    }
    return size;
}

void makeUnnamedParams(Symbol *fn) {
    if (!fn) return;
    TypeNode *f = typeUnqual(fn->type);
    if (f && f->kind == TK_FUNCTION) {
        unsigned n = vec_size(f->members);
        for (unsigned i = 0; i < n; ++i) {
            Symbol *q = newMadeSym();
            q->asmName = sc_printf("%s$%u", fn->asmName ? fn->asmName : "", i);
            q->labelName = q->asmName;
            auto *t = static_cast<TypeNode *>(vec_get(f->members, i));
            q->type = t ? t : typeVoid();
            fn->params.push_back(q);
            q->owner = fn;
            q->region = frameRegion(fn, q);
        }
    }
    layoutParams(fn);
}

void makeReentrant(Symbol *fn) {
    if (!fn) return;
    fn->locFlags |= LF_REENTRANT;
    funcFrameSyms(fn);
    for (Symbol *area : {fn->paramArea, fn->autoArea}) {
        area->locFlags |= LF_REENTRANT;
        area->region = regiontables().stack;
    }
    fn->paramArea->offset = 0;
    for (Symbol *s : fn->autos) s->region = regiontables().stack;
    layoutParams(fn);
}

Symbol *newTempVar(TypeNode *type) { return makeTemp(gen.curFunc, type, false); }

Symbol *newTempVar(Symbol *fn, ExprNode *node, bool listed) { return makeTemp(fn, node ? node->type : nullptr, listed); }

bool isUnplacedAuto(Symbol *func, const Symbol *sym) {
    return sym != nullptr && (sym->locFlags & LF_IN_USE) == 0 && sym->owner == func &&
           std::find(func->autos.begin(), func->autos.end(), sym) != func->autos.end();
}

Symbol *strLabelSym(uint32_t label) {
    auto &strings = tables().strings;
    auto it = strings.find(label);
    if (it != strings.end()) return it->second;
    Symbol *s = newMadeSym();
    s->asmName = sc_printf("STR_%lu", static_cast<unsigned long>(label));
    s->labelName = s->asmName;
    s->flags |= SF_STRING;
    s->blockLevel = 0;
    s->region = regiontables().code;
    s->storage = 5;
    s->type = typeQualify(typeNamed("uc"), kQualConst);
    strings.emplace(label, s);
    return s;
}

Symbol *absFuncSym(uint32_t address, TypeNode *type) {
    auto &funcs = tables().absFuncs;
    auto it = funcs.find(address);
    Symbol *s;
    if (it == funcs.end()) {
        s = newMadeSym();
        s->asmName = sc_intern("Absolute function");
        s->labelName = s->asmName;
        s->storage = 4;
        TypeNode *arr = typeDerive(typeNamed("uc"), TK_ARRAY);
        setArrayCount(arr, 1);
        s->type = typeQualify(arr, kQualConst);
        s->flags |= SF_ABS_ADDR | SF_ABSOLUTE;
        s->address = address;
        setVarRegion(s);
        s->type = type ? type : typeVoid();
        s->params.clear();
        callGraphNode(s);
        makeUnnamedParams(s);
        s->autos.clear();
        funcs.emplace(address, s);
        s->region = frameRegion(s, s);
    } else {
        s = it->second;
        if (address != 0 && !typesEqual(s->type, type)) {
            const char *text = sc_printf("Function @ absolute address 0x%X", address);
            alert_report_once(1098, text, s->srcFile ? s->srcFile : "", s->srcLine);
        }
    }
    setVarRegion(s);
    return s;
}

Symbol *absTargetSym(uint32_t address, TypeNode *type, TypeNode *, int known) {
    if (isFunctionType(type)) return absFuncSym(address, type);
    // The constant 0 is the null pointer: it points to nothing.
    if (known && address == 0) return baseObject(type, nullptr, 0, true);
    return baseObject(type);
}

namespace {

// The targets of a function pointer last made each other's parameter
// partners through one pointer record, and the size of each one's group
// after that merge.
struct GroupMerge {
    std::vector<Symbol *> funcs;
    std::vector<size_t> sizes;
};

std::unordered_map<const PointerInfo *, GroupMerge> &groupMerges() {
    static std::unordered_map<const PointerInfo *, GroupMerge> merges;
    return merges;
}

}  // namespace

namespace {

// The stand-in for the function pointer reached through a record at a
// level: one for each record and level, so that the rounds settle.
Symbol *calledStandIn(PointerInfo *record, int level, TypeNode *type) {
    auto index = static_cast<size_t>(level - 1);
    if (record->calledThrough.size() <= index) record->calledThrough.resize(index + 1, nullptr);
    Symbol *&s = record->calledThrough[index];
    if (s) return s;
    s = newMadeSym();
    const char *base = record->sym && record->sym->asmName ? record->sym->asmName : "";
    s->asmName = sc_printf("%s$called%d", base, level);
    s->labelName = s->asmName;
    s->type = type;
    s->blockLevel = 0;
    addPointerFlow(symPointerInfo(s), 1, record, level);
    return s;
}

// The pointer a call goes through: its symbol when it is named, and its
// target record.
PointerInfo *calledPointer(const ExprNode *call, Symbol *&psym) {
    const ExprNode *pointer = call && call->left ? call->left->left : nullptr;
    psym = pointer && pointer->op == OP_ID ? pointer->sym : nullptr;
    auto *record = static_cast<PointerInfo *>(pointer ? pointer->targets : nullptr);
    if (!record && psym) record = psym->ptrInfo;
    return record;
}

}  // namespace

bool callsNullOnly(const ExprNode *call) {
    if (!gen.pointGraphCompleted || gen.libraryModule || !call || call->op != OP_CALL || !call->left ||
        call->left->op != OP_DEREF)
        return false;
    // The null pointer constant itself.
    if (isZeroConst(call->left->left)) return true;
    Symbol *psym = nullptr;
    PointerInfo *record = calledPointer(call, psym);
    if (!record) return false;
    // The constant 0 given to a function pointer stands for the absolute
    // function at address 0 among its targets.
    for (Symbol *t : pointerTargetSyms(record))
        if (isFunctionType(t->type) && !((t->flags & SF_ABSOLUTE) && (t->flags & SF_MADE) && t->address == 0))
            return false;
    return true;
}

Symbol *callTargetSym(ExprNode *call) {
    if (!call || !call->left) return nullptr;
    ExprNode *operand = call->left;
    // A function that runs at several interrupt levels is called in the copy
    // of the caller's level.
    if (operand->op == OP_ID) return symForLevel(operand->sym, gen.curLevelMask);
    ExprNode *pointer = operand->left;
    Symbol *psym = nullptr;
    PointerInfo *record = calledPointer(call, psym);
    if (gen.pointGraphCompleted && record) {
        std::vector<Symbol *> targets = pointerTargetSyms(record);
        std::vector<Symbol *> funcs;
        Symbol *last = nullptr;
        for (Symbol *t : targets) {
            if (!isFunctionType(t->type)) continue;
            Symbol *f = symForLevel(t, gen.curLevelMask);
            funcs.push_back(f);
            if (!(t->flags & SF_MADE)) last = f;
        }
        // Functions called through one pointer share their parameter area.
        // The members each one has are looked up in a set: a table of many
        // functions called through one pointer made this grow with the cube
        // of their number.
        // The call is seen again in every preparation round: when its
        // targets are those of the last merge through this record and no
        // group has grown since (groups only grow), every member is there.
        if (funcs.size() > 1) {
            GroupMerge &done = groupMerges()[record];
            bool current = done.funcs == funcs;
            for (size_t i = 0; current && i < funcs.size(); ++i)
                current = funcs[i]->paramGroup.size() == done.sizes[i];
            if (!current) {
                std::unordered_set<Symbol *> have;
                for (Symbol *f : funcs) {
                    have.clear();
                    have.insert(f->paramGroup.begin(), f->paramGroup.end());
                    for (Symbol *o : funcs)
                        if (o != f && have.insert(o).second) f->paramGroup.push_back(o);
                }
                done.funcs = funcs;
                done.sizes.clear();
                for (Symbol *f : funcs) done.sizes.push_back(f->paramGroup.size());
            }
        }
        if (last) return last;
        // In a library module, a pointer with no target of its own came from
        // the program: the call goes to the functions the program passed in,
        // all reached under one name with one parameter area.
        if (gen.libraryModule && funcs.empty()) {
            Symbol *x = symLookup(sc_intern("___fpcall"));
            TypeNode *pt = psym ? typeUnqual(psym->type) : nullptr;
            if (x->funcInfo == nullptr) {
                x->type = pt && pt->kind == TK_POINTER && pt->inner ? pt->inner : operand->type;
                if (x->asmName == nullptr) x->asmName = x->labelName = x->name;
                x->storage = 4;
                callGraphNode(x);
                if (x->params.empty() && psym != nullptr && !psym->params.empty()) x->params = psym->params;
                if (x->params.empty()) makeUnnamedParams(x);
            }
            return x;
        }
    }
    // A pointer without a name (an array element, a member, one read
    // through another pointer): until the graph is complete, the arguments
    // go to the parameters of a stand-in that takes the pointer's value, and
    // they pass them on to its targets as a named pointer's do.
    if (!gen.pointGraphCompleted && !psym && record && pointer->level >= 1)
        psym = calledStandIn(record, pointer->level, pointer->type);
    if (!gen.pointGraphCompleted && psym) {
        funcPtrParamSyms(psym);
        return psym;
    }
    TypeNode *ftype = pointer ? typeUnqual(pointer->type) : nullptr;
    ftype = ftype && ftype->kind == TK_POINTER ? ftype->inner : operand->type;
    Symbol *s = absFuncSym(0, ftype);
    funcPtrParamSyms(s);
    if (psym) {
        TypeNode *pt = typeUnqual(psym->type);
        if (pt && pt->kind == TK_POINTER && pt->inner) s->type = pt->inner;
    }
    return s;
}

const char *localStaticName(Symbol *sym) {
    std::string base = os_basename(sym->srcFile ? sym->srcFile : "");
    const char *n = sym->debugName ? sym->debugName : (sym->labelName ? sym->labelName : "");
    bool plain = true;
    for (char c : base) {
        if (c == '.') break;
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) plain = false;
    }
    if (plain && !base.empty()) {
        size_t dot = base.rfind('.');
        std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
        if (*n == '_') ++n;
        return sc_printf("%s@%s", stem.c_str(), n);
    }
    return sc_printf("%s_F%u", n, sym->serial);
}

void useSymbolPosition(Symbol *sym) {
    setSourceFile(sym->srcFile ? sym->srcFile : "");
    gen.curSrcLine = sym->srcLine;
}

void funcsyms_reset() {
    tables().staticNames.clear();
    tables().strings.clear();
    tables().absFuncs.clear();
    groupMerges().clear();
}
