// Pointer-target records, member copies and the pointer-target analysis.
#include "pointers.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "alert.h"
#include "asmwriter.h"
#include "datadef.h"
#include "decl.h"
#include "funcsyms.h"
#include "genmar.h"
#include "regions.h"
#include "stringcache.h"
#include "symtypes.h"
#include "targetmem.h"
#include "wholeprog_calls.h"

namespace {


using FlowKey = std::tuple<PointerInfo *, PointerInfo *, int, int>;

struct PointerTables {
    std::vector<std::unique_ptr<PointerInfo>> store;
    uint32_t recordSerial = 0;
    uint32_t flowSerial = 0;
    std::map<FlowKey, std::unique_ptr<PointerFlow>> flows;
    PointerSet global;
    std::vector<std::unique_ptr<Symbol>> symbols;  // member copies and placeholders
    std::vector<std::unique_ptr<MemberCopyGroup>> groups;
    std::map<std::pair<Symbol *, TypeNode *>, MemberCopyGroup *> memberCopies;
    std::map<std::pair<Symbol *, PointerInfo *>, PointerInfo *> memberRecords;
    std::map<std::pair<Symbol *, std::vector<uint32_t>>, PointerInfo *> canonical;
    Symbol *rom = nullptr;
    Symbol *null = nullptr;
    std::map<uint32_t, Symbol *> ram;  // by element count
};
PointerTables &tables() {
    static PointerTables t;
    return t;
}

TypeNode *stripArrays(TypeNode *t) {
    while (t != nullptr) {
        TypeNode *u = typeUnqual(t);
        if (u == nullptr || u->kind != TK_ARRAY) return t;
        t = u->inner;
    }
    return t;
}

TypeNode *stripArraysAndFunctions(TypeNode *t) {
    while (t != nullptr) {
        TypeNode *u = typeUnqual(t);
        if (u == nullptr || (u->kind != TK_ARRAY && u->kind != TK_FUNCTION)) return t;
        t = u->inner;
    }
    return t;
}

TypeNode *stripPointers(TypeNode *t) {
    while (t != nullptr) {
        TypeNode *u = typeUnqual(t);
        if (u == nullptr || u->kind != TK_POINTER) return t;
        t = u->inner;
    }
    return t;
}

bool isPointer(TypeNode *t) {
    TypeNode *u = typeUnqual(t);
    return u != nullptr && u->kind == TK_POINTER;
}

bool isKind(TypeNode *t, uint32_t kind) {
    TypeNode *u = typeUnqual(t);
    return u != nullptr && u->kind == kind;
}

Symbol *newSymbolCopy(const Symbol &from) {
    auto s = std::make_unique<Symbol>(from);
    Symbol *raw = s.get();
    tables().symbols.push_back(std::move(s));
    return raw;
}

// The records reached from `start` through `steps` dereferences.
PointerSet reach(PointerInfo *start, int steps) {
    PointerSet cur{start};
    for (int i = 0; i < steps; ++i) {
        PointerSet next;
        for (PointerInfo *r : cur) next.insert(r->targets.begin(), r->targets.end());
        cur.swap(next);
    }
    return cur;
}

PointerSet sourceSet(const PointerFlow &f) { return f.fromLevel == 0 ? PointerSet{f.from} : reach(f.from, f.fromLevel); }

PointerSet destinationSet(const PointerFlow &f) { return f.toLevel <= 1 ? PointerSet{f.to} : reach(f.to, f.toLevel - 1); }

std::vector<MemberCopyGroup *> groupsByKey(Symbol *s) {
    std::vector<MemberCopyGroup *> g = s->memberGroups;
    std::stable_sort(g.begin(), g.end(), [](const MemberCopyGroup *a, const MemberCopyGroup *b) {
        return (a->key ? a->key->serial : 0) < (b->key ? b->key->serial : 0);
    });
    return g;
}

uint32_t keySerial(const MemberCopyGroup *g) { return g->key ? g->key->serial : 0; }

// The member copies of two structure variables of one type share targets.
bool joinMemberCopies(const PointerFlow &f) {
    Symbol *from = f.from->sym, *to = f.to->sym;
    if (!from || !to || from->memberGroups.empty() || to->memberGroups.empty()) return false;
    std::vector<MemberCopyGroup *> src = groupsByKey(from), dst = groupsByKey(to);
    TypeNode *ft = stripArraysAndFunctions(from->type), *tt = stripArraysAndFunctions(to->type);
    bool both = isPointer(ft) || isPointer(tt);
    bool changed = false;
    for (size_t j = 0; j < src.size(); ++j) {
        for (size_t k = j; k < dst.size(); ++k) {
            if (dst[k] == src[j] || keySerial(dst[k]) != keySerial(src[j])) continue;
            size_t n = std::min(src[j]->copies.size(), dst[k]->copies.size());
            for (size_t m = 0; m < n; ++m) {
                PointerInfo *a = symPointerInfo(dst[k]->copies[m]), *b = symPointerInfo(src[j]->copies[m]);
                changed |= addPointerFlow(a, 1, b, 1) != 0;
                if (both) changed |= addPointerFlow(b, 1, a, 1) != 0;
            }
            break;
        }
    }
    return changed;
}

Symbol *makePlaceholder(const char *name, uint32_t count, bool isConst, MemoryRegion *region, uint32_t address) {
    Symbol proto;
    proto.name = proto.asmName = proto.labelName = sc_intern(name);
    TypeNode *elem = typeNamed("uc");
    if (isConst) elem = typeQualify(elem, kQualConst);
    TypeNode *arr = typeDerive(elem, TK_ARRAY);
    setArrayCount(arr, count);
    proto.type = arr;
    proto.kind = 'F';
    proto.storage = 5;
    proto.flags = SF_ABSOLUTE | SF_ABS_ADDR | SF_MADE;
    proto.address = address;
    proto.region = region;
    Symbol *s = newSymbolCopy(proto);
    if (isConst) symPointerInfo(s)->classFlags |= PC_CODE;
    return s;
}

}  // namespace

bool PointerInfoOrder::operator()(const PointerInfo *a, const PointerInfo *b) const { return a->serial > b->serial; }

void pointers_reset() { tables() = PointerTables{}; }

PointerSet &globalPointerRecords() { return tables().global; }

std::vector<PointerInfo *> allPointerInfos() { return {tables().global.begin(), tables().global.end()}; }

Symbol *pointerInfoSym(PointerInfo *info) { return info ? info->sym : nullptr; }

std::vector<Symbol *> pointerTargetSyms(PointerInfo *info) {
    std::vector<Symbol *> out;
    if (!info) return out;
    for (PointerInfo *t : info->targets)
        if (t->sym) out.push_back(t->sym);
    return out;
}

std::vector<PointerFlow *> allPointerFlows() {
    std::vector<PointerFlow *> out;
    for (auto &f : tables().flows) out.push_back(f.second.get());
    std::sort(out.begin(), out.end(), [](const PointerFlow *a, const PointerFlow *b) { return a->serial > b->serial; });
    return out;
}

PointerInfo *newPointerInfo() {
    PointerTables &t = tables();
    auto p = std::make_unique<PointerInfo>();
    p->serial = ++t.recordSerial;
    p->records.insert(p.get());
    PointerInfo *raw = p.get();
    t.store.push_back(std::move(p));
    return raw;
}

PointerInfo *symPointerInfo(Symbol *sym) {
    if (!sym) return nullptr;
    if (!sym->ptrInfo) {
        sym->ptrInfo = newPointerInfo();
        sym->ptrInfo->sym = sym;
    }
    return sym->ptrInfo;
}

PointerInfo *symAddrInfo(Symbol *sym) {
    if (!sym) return nullptr;
    if (!gen.pointGraphCompleted) return symPointerInfo(sym);
    if (sym->addrInfo) return sym->addrInfo;
    PointerInfo *a = newPointerInfo();
    uint32_t size = typeSize(sym->type);
    a->size = size == 0 && (sym->flags & SF_UNDEFINED) ? 0xffff : size;
    a->next = symPointerInfo(sym);
    a->targets.insert(a->next);
    a->hasTargets = true;
    sym->addrInfo = a;
    return a;
}

PointerInfo *addrOfInfo(PointerInfo *info) {
    if (!gen.pointGraphCompleted) return info;
    if (!info) return nullptr;
    if (info->addr) return info->addr;
    if (info->sym) {
        info->addr = symAddrInfo(info->sym);
        return info->addr;
    }
    PointerInfo *a = newPointerInfo();
    a->next = info;
    a->targets.insert(info);
    a->hasTargets = true;
    info->addr = a;
    return a;
}

PointerInfo *derefInfo(PointerInfo *info) {
    if (!gen.pointGraphCompleted || !info) return info;
    if (info->next) return info->next;
    PointerInfo *d = newPointerInfo();
    d->addr = info;
    info->next = d;
    d->records = info->targets;
    for (PointerInfo *t : info->targets) d->targets.insert(t->targets.begin(), t->targets.end());
    d->hasTargets = !d->targets.empty();
    return d;
}

namespace {

// The structure object a member copy lies in: the variable at the top of its
// chain of owners, when that is a structure or union object (not a pointer
// through which the member was reached). A member that points to functions
// keeps its targets apart: merged with the object's, every function pointer
// of the structure would call through the parameter areas of all of them.
Symbol *enclosingObject(Symbol *copy) {
    TypeNode *pt = typeUnqual(stripArrays(copy->type));
    TypeNode *pointee = pt != nullptr && pt->kind == TK_POINTER ? typeUnqual(pt->inner) : nullptr;
    if (pointee != nullptr && pointee->kind == TK_FUNCTION) return nullptr;
    Symbol *o = copy->owner;
    while (o != nullptr && (o->flags & SF_MEMBER_COPY) && o->owner != nullptr) o = o->owner;
    return o != nullptr && isKind(stripArrays(o->type), TK_STRUCT) ? o : nullptr;
}

// A copy made once the graph is complete takes at once the targets the
// analysis would have given it through its flows: those of its member
// symbol, of the copies at its place in the other groups of its variable,
// and of the object it lies in.
void settleLateCopy(Symbol *copy, Symbol *member, const std::vector<MemberCopyGroup *> &groups, size_t index) {
    PointerInfo *cr = symPointerInfo(copy);
    auto take = [cr](PointerInfo *from) {
        if (from != nullptr && from != cr) cr->targets.insert(from->targets.begin(), from->targets.end());
    };
    take(member->ptrInfo);
    // A group of another structure type holds at this place a member of its
    // own type (a function pointer where this one points to data): only a
    // member of the same type shares the targets.
    for (MemberCopyGroup *g : groups)
        if (index < g->copies.size() && typesEqual(g->copies[index]->type, copy->type))
            take(g->copies[index]->ptrInfo);
    if (Symbol *object = enclosingObject(copy)) take(object->ptrInfo);
    cr->hasTargets = !cr->targets.empty();
    uint32_t largest = 0;
    for (PointerInfo *x : cr->targets)
        if (x->sym) largest = std::max(largest, typeSize(x->sym->type));
    cr->size = largest;
    tables().global.insert(cr);
}

}  // namespace

Symbol *memberCopy(Symbol *variable, Symbol *member, int level) {
    PointerTables &t = tables();
    TypeNode *st = member->memberOf;
    if (!variable || !st) return member;
    auto key = std::make_pair(variable, st);
    auto it = t.memberCopies.find(key);
    if (it == t.memberCopies.end()) {
        const std::vector<MemberCopyGroup *> others = variable->memberGroups;
        auto g = std::make_unique<MemberCopyGroup>();
        MemberCopyGroup *group = g.get();
        t.groups.push_back(std::move(g));
        group->key = st->tag;
        variable->memberGroups.push_back(group);
        t.memberCopies[key] = group;
        for (size_t i = 0; st->members && i < vec_size(st->members); ++i) {
            auto *m = static_cast<Symbol *>(vec_get(st->members, i));
            Symbol *c = newSymbolCopy(*m);
            c->flags |= SF_MEMBER_COPY;
            c->memberGroups.clear();
            c->ptrInfo = nullptr;
            c->addrInfo = nullptr;
            c->copyLevel = level;
            c->owner = variable;
            c->region = variable->region;
            c->storage = variable->storage;
            const char *vname = variable->asmName ? variable->asmName : variable->name;
            const char *mname = m->debugName ? m->debugName : m->name;
            c->asmName = c->labelName = sc_intern((std::string(vname ? vname : "") + "." + (mname ? mname : "")).c_str());
            if (isPointer(stripArrays(c->type))) {
                PointerInfo *cr = symPointerInfo(c), *mr = symPointerInfo(m);
                t.global.insert(cr);
                t.global.insert(mr);
                addPointerFlow(mr, 1, cr, 1);
                addPointerFlow(cr, 1, mr, 1);
                // The address of a member stands for the object it lies in
                // (a pointer to it, or to the structure cast to a pointer to
                // its first member, targets the object): what is read or
                // stored through such an address is what the object's
                // pointer members hold.
                if (Symbol *object = enclosingObject(c)) {
                    PointerInfo *orec = symPointerInfo(object);
                    t.global.insert(orec);
                    addPointerFlow(orec, 1, cr, 1);
                    addPointerFlow(cr, 1, orec, 1);
                }
                if (gen.pointGraphCompleted) settleLateCopy(c, m, others, i);
            }
            TypeNode *inner = typeUnqual(c->type);
            if (inner && inner->kind == TK_QUALIFIER) inner = typeUnqual(inner->inner);
            if (inner && inner->kind == TK_STRUCT && inner->members && vec_size(inner->members) != 0)
                memberCopy(c, static_cast<Symbol *>(vec_get(inner->members, 0)), 0);
            group->copies.push_back(c);
        }
        it = t.memberCopies.find(key);
    }
    const std::vector<Symbol *> &copies = it->second->copies;
    return member->memberIndex < copies.size() ? copies[member->memberIndex] : member;
}

PointerInfo *memberInfo(Symbol *member, PointerInfo *info, int level) {
    PointerTables &t = tables();
    TypeNode *st = member ? member->memberOf : nullptr;
    if (!info || !st) return info;
    if ((st->flags & TF_UNION) || (st->tag && (st->tag->flags & 0x800))) return info;
    if (!gen.pointGraphCompleted || info->sym) {
        if (!info->sym) return info;
        return symPointerInfo(memberCopy(info->sym, member, level));
    }
    PointerInfo *b = info->addr;
    if (!b) return info;
    std::vector<uint32_t> serials;
    for (PointerInfo *r : b->targets) serials.push_back(r->serial);
    auto ckey = std::make_pair(b->sym, serials);
    PointerInfo *canon = t.canonical[ckey];
    if (!canon) {
        canon = newPointerInfo();
        canon->sym = b->sym;
        canon->records.insert(b->records.begin(), b->records.end());
        canon->targets = b->targets;
        canon->list = b->list;
        canon->addr = b->addr;
        canon->next = b->next;
        canon->classFlags = b->classFlags;
        canon->size = b->size;
        canon->hasTargets = b->hasTargets;
        t.canonical[ckey] = canon;
    }
    PointerInfo *&rec = t.memberRecords[std::make_pair(member, canon)];
    if (!rec) {
        rec = newPointerInfo();
        for (PointerInfo *target : canon->targets)
            if (target->sym) rec->targets.insert(symPointerInfo(memberCopy(target->sym, member, 0)));
        rec->hasTargets = !rec->targets.empty();
        pointerSize(rec, nullptr);
    }
    return derefInfo(rec);
}

Symbol *funcParamAt(Symbol *sym, unsigned n) {
    if (!sym) return nullptr;
    Symbol *f = sym;
    TypeNode *u = typeUnqual(sym->type);
    if (u && u->kind == TK_POINTER && isKind(u->inner, TK_FUNCTION) && gen.pointGraphCompleted && sym->ptrInfo) {
        for (PointerInfo *t : sym->ptrInfo->targets)
            if (t->sym && !t->sym->params.empty()) {
                f = t->sym;
                break;
            }
    }
    return n < f->params.size() ? f->params[n] : nullptr;
}

const char *pointerInfoName(PointerInfo *info) {
    if (!info) return sc_intern("");
    if (!info->sym) return pointerSetName(info);
    const char *n = info->sym->asmName ? info->sym->asmName : info->sym->name;
    if (n && n[0] == '_') ++n;
    return sc_intern(n ? n : "");
}

const char *pointerSetName(PointerInfo *info) {
    std::string text;
    const PointerSet *set = &info->records;
    if (!info->targets.empty()) {
        text = "->";
        set = &info->targets;
    }
    text += "(";
    size_t count = 0, total = set->size();
    bool cut = false;
    for (PointerInfo *r : *set) {
        ++count;
        if (count > 1) text += ",";
        if (text.size() > 16) {
            cut = count <= total;
            break;
        }
        if (r->sym) text += r->sym->asmName ? r->sym->asmName : r->sym->name;
    }
    if (cut) text += "...";
    text += ")";
    return sc_intern(text.c_str());
}

int addPointerFlow(PointerInfo *to, int toLevel, PointerInfo *from, int fromLevel) {
    if (gen.pointGraphCompleted || !to || !from) return 0;
    // The address of a member within a structure variable: the flow takes
    // the address of the variable that holds it. A member reached through a
    // pointer (&ps->x) lies in what the pointer points to: the flow takes the
    // pointer's value (its targets), not its address.
    while (fromLevel == 0 && from->sym && (from->sym->flags & SF_MEMBER_COPY) && from->sym->owner) {
        fromLevel = from->sym->copyLevel;
        from = symPointerInfo(from->sym->owner);
    }
    PointerTables &t = tables();
    FlowKey key{from, to, fromLevel, toLevel};
    auto &slot = t.flows[key];
    if (slot) return 0;
    slot = std::make_unique<PointerFlow>();
    slot->from = from;
    slot->to = to;
    slot->fromLevel = fromLevel;
    slot->toLevel = toLevel;
    slot->serial = ++t.flowSerial;
    return 1;
}

void addPointerFlow(PointerInfo *from, PointerInfo *to) { addPointerFlow(to, 1, from, 1); }

namespace {

// Structure pairs whose members are being compared: a structure that holds
// a pointer to its own type meets the pair again and counts as compatible
// there.
std::vector<std::pair<TypeNode *, TypeNode *>> &comparingPairs() {
    static std::vector<std::pair<TypeNode *, TypeNode *>> pairs;
    return pairs;
}

// Two pointer members of compatible structures share their targets: a
// pointer stored through one type is read through the other.
void shareMemberTargets(Symbol *a, Symbol *b) {
    if (a == b || !isPointer(stripArrays(a->type)) || !isPointer(stripArrays(b->type))) return;
    PointerInfo *ar = symPointerInfo(a), *br = symPointerInfo(b);
    tables().global.insert(ar);
    tables().global.insert(br);
    addPointerFlow(br, 1, ar, 1);
    addPointerFlow(ar, 1, br, 1);
}

TypeNode *pointeeOf(TypeNode *pointer) {
    TypeNode *u = typeUnqual(pointer);
    if (u != nullptr && u->inner != nullptr) return u->inner;
    alert_report(1095);
    return typeVoid();
}

bool structsCompatible(TypeNode *a, TypeNode *b) {
    if (b == nullptr) return vec_size(a->members) == 0;
    auto &pairs = comparingPairs();
    for (const auto &p : pairs)
        if ((p.first == a && p.second == b) || (p.first == b && p.second == a)) return true;
    pairs.emplace_back(a, b);
    bool answer = true;
    const size_t na = vec_size(a->members), nb = vec_size(b->members);
    for (size_t i = 0;; ++i) {
        if (i == na) break;
        if (i == nb) {
            answer = false;
            break;
        }
        auto *ma = static_cast<Symbol *>(vec_get(a->members, i));
        auto *mb = static_cast<Symbol *>(vec_get(b->members, i));
        if (!typesEqual(ma->type, mb->type)) {
            // A structure is compatible with one that begins with it.
            if (i == 0 && isKind(mb->type, TK_STRUCT) && typesCompatible(a, typeUnqual(mb->type))) break;
            if (typeSize(ma->type) != typeSize(mb->type) || !typesCompatible(ma->type, mb->type)) {
                answer = false;
                break;
            }
        }
        shareMemberTargets(ma, mb);
    }
    pairs.pop_back();
    return answer;
}

}  // namespace

bool typesCompatible(TypeNode *a, TypeNode *b) {
    while (isPointer(a) && isPointer(b)) {
        a = pointeeOf(a);
        b = pointeeOf(b);
    }
    a = typeUnqual(a);
    b = typeUnqual(b);
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    if (a->kind == TK_FUNCTION && b->kind == TK_FUNCTION) return true;
    if (a->kind == TK_STRUCT) return structsCompatible(a, b->kind == TK_STRUCT ? b : nullptr);
    if (b->kind == TK_STRUCT) return false;
    return typeSize(a) == typeSize(b) && typeArith(a) == typeArith(b);
}

void checkAssignTypes(TypeNode *a, TypeNode *b) {
    if (gen.pointGraphCompleted || typesCompatible(a, b) || !gen.pointerTypeCheck) return;
    const char *bText = sc_intern(typeText(b));
    alert_report_once(1264, bText, typeText(a));
}

bool addTarget(PointerInfo *info, PointerInfo *target) {
    if (!info->targets.insert(target).second) return false;
    if (!info->sym || !target->sym) return true;
    TypeNode *base = typeUnqual(stripPointers(info->sym->type));
    if (base && base->kind == TK_FUNCTION && isPointer(base->inner)) {
        PointerInfo *a = symPointerInfo(valueSym(info->sym)), *b = symPointerInfo(valueSym(target->sym));
        if (a && b) {
            addPointerFlow(a, 1, b, 1);
            addPointerFlow(b, 1, a, 1);
        }
    }
    return true;
}

namespace {

// The targets a pointer may have when the other side of a call is compiled
// apart: read-only data may be in RAM or in program memory, other data only
// in RAM. Both sides add the same set, so both give the pointer one size.
bool addBoundaryTargets(Symbol *s) {
    // An array of pointers: its one record stands for every element.
    if (!s || !isPointer(stripArrays(s->type)) || (s->flags & SF_OUTSIDE_TARGETS)) return false;
    s->flags |= SF_OUTSIDE_TARGETS;
    TypeNode *inner = typeUnqual(stripArrays(s->type))->inner;
    PointerInfo *r = symPointerInfo(s);
    if (isKind(inner, TK_FUNCTION)) return false;
    addPointerFlow(r, 1, symPointerInfo(baseObject(typeUnqual(inner), nullptr, 0, false)), 0);
    if (typeQualBits(inner) & kQualConst) {
        addPointerFlow(r, 1, symPointerInfo(baseObject(inner, nullptr, 0, false)), 0);
        // The other module reads program memory at the address itself: the
        // two-byte form that counts from this module's string table would
        // mean nothing there.
        asmwriter().longStringPointers = true;
    }
    return true;
}

// The functions whose callers, or whose bodies, are in other modules: the
// global functions of a library module, and the functions this program
// calls without their bodies.
bool addCallBoundaryTargets() {
    bool changed = false;
    CallBoundary w = callBoundary();
    std::vector<Symbol *> funcs = w.externals;
    if (gen.libraryModule) funcs.insert(funcs.end(), w.libraryRoots.begin(), w.libraryRoots.end());
    funcs.insert(funcs.end(), w.passedOut.begin(), w.passedOut.end());
    for (Symbol *f : funcs) {
        for (Symbol *p : f->params) {
            changed |= addBoundaryTargets(p);
            // A function pointer a library function is given points into the
            // program: the arguments of a call through it cross the boundary.
            TypeNode *pt = typeUnqual(p->type);
            if (gen.libraryModule && pt != nullptr && pt->kind == TK_POINTER && isKind(pt->inner, TK_FUNCTION)) {
                funcPtrParamSyms(p);
                for (Symbol *q : p->params) changed |= addBoundaryTargets(q);
            }
        }
        TypeNode *ft = typeUnqual(f->type);
        if (ft && ft->kind == TK_FUNCTION && isPointer(ft->inner)) changed |= addBoundaryTargets(valueSym(f));
    }
    // A library module's global pointer objects: the modules built with it
    // store into them any object of the type they point to.
    if (gen.libraryModule) {
        std::vector<Symbol *> globals = symGlobals();
        std::sort(globals.begin(), globals.end(),
                  [](const Symbol *a, const Symbol *b) { return std::string_view(a->name) < b->name; });
        for (Symbol *s : globals)
            if (isLibraryPointerObject(s)) changed |= addBoundaryTargets(s);
    }
    return changed;
}

}  // namespace

bool isLibraryPointerObject(const Symbol *s) {
    return gen.libraryModule && s != nullptr && s->storage == 4 && s->blockLevel == 0 && !(s->flags & SF_UNDEFINED) &&
           !isKind(s->type, TK_FUNCTION) && isPointer(stripArrays(s->type));
}

uint32_t boundaryPointerSize(TypeNode *pointerType) {
    TypeNode *inner = typeUnqual(pointerType)->inner;
    std::vector<Symbol *> targets = {baseObject(typeUnqual(inner), nullptr, 0, false)};
    if (typeQualBits(inner) & kQualConst) {
        targets.push_back(baseObject(inner, nullptr, 0, false));
        asmwriter().longStringPointers = true;
    }
    uint32_t largest = 0;
    for (Symbol *t : targets) largest = std::max(largest, typeSize(t->type));
    return classifyPointer(nullptr, targets, largest).size;
}

bool pointerAnalysis() {
    PointerTables &t = tables();
    bool changed = addCallBoundaryTargets();
    // Preparation.
    std::vector<PointerInfo *> records(t.global.begin(), t.global.end());
    for (PointerInfo *r : records) {
        Symbol *s = r->sym;
        if (!s) continue;
        if (isPointer(stripArrays(s->type))) {
            PointerSet u;
            std::vector<PointerInfo *> pointerTargets;
            for (PointerInfo *x : r->targets)
                if (x->sym && isPointer(stripArrays(x->sym->type))) {
                    pointerTargets.push_back(x);
                    u.insert(x->targets.begin(), x->targets.end());
                }
            for (PointerInfo *x : pointerTargets) x->targets.insert(u.begin(), u.end());
        }
        if (isKind(stripPointers(s->type), TK_FUNCTION)) {
            for (size_t i = 0; i < s->params.size(); ++i) {
                Symbol *p = s->params[i];
                if (!isPointer(p->type)) continue;
                // A call through the pointer lays out its arguments as one
                // of the functions it reaches takes them, so every function
                // it reaches takes this parameter with the same targets (and
                // so the same size): the targets flow both ways.
                for (PointerInfo *x : r->targets) {
                    if (!x->sym || (x->sym->flags & SF_ABS_ADDR) || x->sym->params.empty()) continue;
                    if (i >= x->sym->params.size()) continue;
                    Symbol *q = x->sym->params[i];
                    addPointerFlow(symPointerInfo(q), 1, symPointerInfo(p), 1);
                    if (isPointer(q->type)) addPointerFlow(symPointerInfo(p), 1, symPointerInfo(q), 1);
                }
            }
        }
        if ((s->flags & SF_MEMBER_COPY) && s->owner) {
            std::vector<MemberCopyGroup *> g = groupsByKey(s->owner);
            for (size_t i = 0; i < g.size(); ++i)
                for (size_t j = i + 1; j < g.size(); ++j) {
                    size_t n = std::min(g[i]->copies.size(), g[j]->copies.size());
                    for (size_t k = 0; k < n; ++k) {
                        PointerInfo *a = symPointerInfo(g[i]->copies[k]), *b = symPointerInfo(g[j]->copies[k]);
                        changed |= addPointerFlow(a, 1, b, 1) != 0;
                        changed |= addPointerFlow(b, 1, a, 1) != 0;
                    }
                }
        }
    }
    // Fixpoint over the flows known now.
    std::vector<PointerFlow *> flows = allPointerFlows();
    for (bool pass = true; pass;) {
        pass = false;
        for (PointerFlow *f : flows) {
            pass |= joinMemberCopies(*f);
            PointerSet src = sourceSet(*f), dst = destinationSet(*f);
            for (PointerInfo *d : dst)
                for (PointerInfo *s : src) pass |= addTarget(d, s);
        }
        changed |= pass;
    }
    for (PointerFlow *f : flows) {
        PointerSet dst = destinationSet(*f);
        t.global.insert(dst.begin(), dst.end());
    }
    // Sizing.
    for (PointerInfo *r : t.global) {
        Symbol *s = r->sym;
        if (s && isPointer(s->type) && (s->storage == 1 || s->storage == 2) && !(s->flags & SF_OUTSIDE_TARGETS) &&
            s->owner && std::find(s->owner->params.begin(), s->owner->params.end(), s) != s->owner->params.end() &&
            s->owner->asmName && gen.objRefTable.count(s->owner->asmName) != 0) {
            addPointerFlow(r, 1, symPointerInfo(baseObject(typeUnqual(s->type)->inner, nullptr, 0, false)), 0);
            s->flags |= SF_OUTSIDE_TARGETS;
        }
        r->hasTargets = !r->targets.empty();
        uint32_t largest = 0;
        for (PointerInfo *x : r->targets) {
            if (!x->sym) continue;
            largest = std::max(largest, typeSize(x->sym->type));
            x->sym->locFlags |= LF_ADDRESS_TAKEN;
        }
        r->size = largest;
    }
    return changed;
}

void prunePointerTargets() {}

std::vector<Symbol *> resizePointers() {
    std::vector<Symbol *> result;
    if (!gen.pointGraphCompleted) return result;
    // Records may share one pointer type (the unnamed parameters of calls
    // through one function-pointer type): such a type takes the largest
    // size its records ask for, so the rounds settle.
    std::map<TypeNode *, uint32_t> wanted;
    std::set<TypeNode *> changed;
    for (PointerInfo *r : tables().global) {
        if (r->targets.empty() || !r->sym) continue;
        TypeNode *p = typeUnqual(stripArraysAndFunctions(r->sym->type));
        if (!p || p->kind != TK_POINTER) continue;
        uint32_t &b = wanted[p];
        b = std::max(b, pointerSize(r, p));
    }
    for (PointerInfo *r : tables().global) {
        if (r->targets.empty() || !r->sym) continue;
        TypeNode *p = typeUnqual(stripArraysAndFunctions(r->sym->type));
        if (!p || p->kind != TK_POINTER) continue;
        uint32_t b = wanted[p];
        if (b != p->size) {
            p->size = b;
            changed.insert(p);
        }
        if (changed.count(p) != 0) result.push_back(r->sym);
    }
    // A pointer to pointers: the pointers it reaches have their sizes now,
    // and its own pointed-to type (the scale of its arithmetic, the size of
    // what it reads) takes theirs.
    for (PointerInfo *r : tables().global) {
        if (r->targets.empty() || !r->sym) continue;
        TypeNode *p = typeUnqual(stripArraysAndFunctions(r->sym->type));
        if (!p || p->kind != TK_POINTER) continue;
        TypeNode *inner = typeUnqual(p->inner);
        if (!inner || inner->kind != TK_POINTER || isKind(inner->inner, TK_FUNCTION)) continue;
        uint32_t want = 0;
        for (PointerInfo *x : r->targets) {
            if (!x->sym) continue;
            TypeNode *xt = typeUnqual(stripArraysAndFunctions(x->sym->type));
            if (xt && xt->kind == TK_POINTER) want = std::max(want, xt->size);
        }
        if (want != 0 && want != inner->size) {
            inner->size = want;
            result.push_back(r->sym);
        }
    }
    for (TypeNode *st : pointerStructTypes()) layoutStruct(st);
    return result;
}

// A target placed in another bank pair changes the class of a one-byte
// pointer without its size: code compiled before (a widening that put on the
// bank bits of the old pair) must be built again. `seen` holds each record's
// class as the code compiled so far saw it; a record met for the first time
// is only noted.
std::vector<Symbol *> reclassifiedPointers(std::map<const PointerInfo *, uint32_t> &seen) {
    std::vector<Symbol *> result;
    if (!gen.pointGraphCompleted) return result;
    for (PointerInfo *r : tables().global) {
        if (r->targets.empty() || !r->sym) continue;
        TypeNode *p = typeUnqual(stripArraysAndFunctions(r->sym->type));
        if (!p || p->kind != TK_POINTER) continue;
        (void)pointerSize(r, p);
        auto [it, fresh] = seen.try_emplace(r, r->classFlags);
        if (!fresh && it->second != r->classFlags) {
            it->second = r->classFlags;
            result.push_back(r->sym);
        }
    }
    return result;
}

// A type whose pointer has the size its target record calls for: the type
// itself when it already has it (or before the graph is complete), else a
// copy of the levels down to the pointer with the new size.
TypeNode *typeWithPointerSize(TypeNode *type, PointerInfo *info) {
    if (!gen.pointGraphCompleted || !info || !type) return type;
    TypeNode *base = typeBase(type);
    if (!base || base->kind != TK_POINTER) return type;
    TypeNode *u = typeUnqual(type);
    if (u && u->kind == TK_POINTER && isKind(u->inner, TK_FUNCTION)) return type;
    uint32_t want = pointerSize(info, base);
    if (want == base->size) return type;
    TypeNode *c = typeCopy(type);
    TypeNode *pc = typeBase(c);
    if (!pc || pc->kind != TK_POINTER) return type;
    pc->size = want;
    return c;
}

Symbol *baseObject(TypeNode *pointedTo) { return baseObject(pointedTo, nullptr, 0, false); }

Symbol *baseObject(TypeNode *pointedTo, TypeNode *pointerType, uint32_t address, bool explicitFlag) {
    PointerTables &t = tables();
    RegionTables &rt = regiontables();
    TargetModel &m = targetmodel();
    if (typeQualBits(pointedTo) & kQualConst) {
        if (!t.rom) t.rom = makePlaceholder("ROM", m.romSize, true, rt.code, 0);
        return t.rom;
    }
    uint32_t bank = m.family == kQel12 ? 32 : (m.family == kQel14 || m.family == kQel14E) ? 128 : 0;
    uint32_t count = m.bankCount * bank;
    if (pointerType && typeSize(pointerType) == 1 && count % 256 != 0) count = 2 * bank;
    if (!explicitFlag) {
        Symbol *&ram = t.ram[count];
        if (!ram) ram = makePlaceholder("RAM", count, false, rt.data, 0);
        return ram;
    }
    if (address != 0) return makePlaceholder("RAM", count, false, rt.data, address);
    if (!t.null) t.null = makePlaceholder("NULL", 0, false, rt.null, 0);
    return t.null;
}

// ---- windows in which the targets stay as they are ----

namespace {

struct TargetsWindow {
    uint64_t open = 0;
    uint64_t last = 0;
};
TargetsWindow &targetsWindow() {
    static TargetsWindow w;
    return w;
}

}  // namespace

PointerTargetsSteady::PointerTargetsSteady() : outer_(targetsWindow().open == 0) {
    if (outer_) targetsWindow().open = ++targetsWindow().last;
}

PointerTargetsSteady::~PointerTargetsSteady() {
    if (outer_) targetsWindow().open = 0;
}

uint64_t pointerTargetsWindow() { return targetsWindow().open; }

bool targetsMemoHolds(const TargetsMemo &memo, const PointerInfo *info) {
    const uint64_t open = targetsWindow().open;
    if (open == 0 || memo.window != open || memo.count != info->targets.size()) return false;
    if (info->targets.empty()) return true;
    return memo.first == (*info->targets.begin())->serial && memo.last == (*info->targets.rbegin())->serial;
}

void targetsMemoTake(TargetsMemo &memo, const PointerInfo *info) {
    memo.window = targetsWindow().open;
    memo.count = info->targets.size();
    memo.first = info->targets.empty() ? 0 : (*info->targets.begin())->serial;
    memo.last = info->targets.empty() ? 0 : (*info->targets.rbegin())->serial;
}
