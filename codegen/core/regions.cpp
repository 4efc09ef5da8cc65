// Address spaces, memory regions and the placement of global objects.
#include "regions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alert.h"
#include "asmwriter.h"
#include "datadef.h"
#include "backend_calls.h"
#include "datalayout.h"
#include "exprnode.h"
#include "genmar.h"
#include "predicates.h"
#include "pointers.h"
#include "regmodel.h"
#include "stringcache.h"
#include "symtypes.h"
#include "targetmem.h"
#include "wholeprog_calls.h"

namespace {


constexpr unsigned kMsgCannotPlace = 1250;
constexpr unsigned kMsgOutsideData = 1262;
constexpr unsigned kMsgInBtemp = 1396;

const char *const kPsectNames[RP_COUNT] = {"cstack", "bss", "data", "idata", "nv"};

bool isFunctionType(TypeNode *t) {
    TypeNode *u = typeUnqual(t);
    return u != nullptr && u->kind == TK_FUNCTION;
}


bool isConstQualified(TypeNode *t) { return t != nullptr && t->kind == TK_QUALIFIER && (t->qualifiers & kQualConst); }

PsectDesc *newPsect(const std::string &name, unsigned unit, uint32_t kind, const std::string &flags) {
    RegionTables &rt = regiontables();
    auto p = std::make_unique<PsectDesc>();
    p->nameFormat = sc_intern(name.c_str());
    p->addrUnit = unit;
    p->nameText = "";
    p->flagText = sc_intern(flags.c_str());
    p->kind = kind;
    p->next = nullptr;
    PsectDesc *raw = p.get();
    rt.psectStore.push_back(std::move(p));
    return raw;
}

void removeFrom(std::vector<MemoryRegion *> &list, MemoryRegion *r) {
    list.erase(std::remove(list.begin(), list.end(), r), list.end());
}

bool contains(const std::vector<MemoryRegion *> &list, const MemoryRegion *r) {
    return std::find(list.begin(), list.end(), r) != list.end();
}

// The target's part of a region's set-up; false when the region is dropped.
bool targetSetup(MemoryRegion *r, const char *className) {
    TargetRegion tr;
    tr.name = className;
    tr.space = r->space;
    tr.start = r->low;
    tr.size = r->size;
    tr.bitsPerUnit = r->unitBits;
    TargetModel &m = targetmodel();
    // Common memory gives up its btemp area once, through its byte region.
    uint32_t btempAddr = m.btempAddr;
    unsigned btempSize = m.btempSize;
    bool usesBtemp = asmwriter().usesBtemp;
    IntSet *reserved = regmodel().reservedBtempRegs ? set_clone(regmodel().reservedBtempRegs) : nullptr;
    bool ok = setupTargetRegion(tr);
    if (r->unitBits == 1) {
        m.btempAddr = btempAddr;
        m.btempSize = btempSize;
        asmwriter().usesBtemp = usesBtemp;
        if (reserved && regmodel().reservedBtempRegs) set_assign(regmodel().reservedBtempRegs, reserved);
        tr.size = r->size;
    }
    if (reserved) set_free(reserved);
    if (!ok) return false;
    // Common memory that the btemp area takes whole holds nothing else (a
    // region of no bytes would read as one without a limit).
    if (tr.size == 0 && r->size != 0) return false;
    r->bank = tr.bank;
    r->number = tr.cost;
    r->qualifiers = tr.qualifiers;
    r->flags |= tr.flags;
    r->size = tr.size;
    if (!tr.hasStackPsect) r->psects[RP_CSTACK] = nullptr;
    for (unsigned k = RP_BSS; k < RP_COUNT; ++k) {
        if (!r->psects[k]) continue;
        if (tr.eeprom) r->psects[k]->kind |= 0x2000;
        if (tr.linear) r->psects[k]->kind |= 0x4000;
    }
    if (tr.enclosedByData) r->enclosing = regiontables().data;
    if (tr.linear) {
        RegionTables &rt = regiontables();
        rt.bigramRegions.push_back(r);
        if (rt.bigramClass == nullptr) {
            rt.bigramClass = r->memClass;
        } else {
            std::stable_sort(rt.bigramRegions.begin(), rt.bigramRegions.end(),
                             [](const MemoryRegion *a, const MemoryRegion *b) { return a->low < b->low; });
            mc_add_range(rt.bigramClass, MC_RANGES, r->low, r->low + r->size - 1, 0);
        }
    }
    // Initial values live in program space.
    PsectDesc *idata = r->psects[RP_IDATA];
    if (idata && (idata->kind & kPsectKindMask) == 18) {
        idata->run[kPsectDelta] = 2;
        idata->flagText = sc_intern(m.family == kQel12 ? "class=ENTRY,space=0,delta=2" : "class=CODE,space=0,delta=2");
    }
    return true;
}

void makeClassRegions(MemSpace *space, MemClass *mc) {
    RegionTables &rt = regiontables();
    int i = 0;
    for (MemRange *range = mc->lists[MC_RANGES]; range; range = range->next, ++i) {
        std::string name = i == 0 ? std::string(mc->name) : std::string(mc->name) + "_" + std::to_string(i);
        MemoryRegion *r = newRegion(name.c_str(), 8, nullptr, space->number);
        r->size = range->hi - range->lo + 1;
        r->low = range->lo;
        r->memClass = mc;
        std::string flags = std::string("class=") + mc->name + ",space=" + std::to_string(space->number);
        for (unsigned k = 0; k < RP_COUNT; ++k)
            r->psects[k] = newPsect(kPsectNames[k] + name, 2, 15 + k, k == RP_IDATA ? std::string() : flags);
        if (!targetSetup(r, mc->name)) {
            removeFrom(rt.all, r);
            continue;
        }
        if (r->psects[RP_CSTACK]) {
            r->flags |= RF_STACK;
            rt.stackRegions.push_back(r);
        }
        if (r->psects[RP_IDATA]->flagText[0] == '\0')
            r->psects[RP_IDATA]->flagText = sc_intern(("class=CODE,space=0,delta=" +
                                                      std::to_string(r->psects[RP_IDATA]->run[kPsectDelta])).c_str());
        if (!isBankRegion(mc->name, space->number)) continue;
        std::string bitName = "BIT" + name;
        MemoryRegion *b = newRegion(bitName.c_str(), 1, r, space->number);
        b->flags |= RF_BIT;
        b->size = r->size;
        b->low = r->low;
        b->memClass = mc;
        b->bank = r->bank;
        std::string bitFlags = std::string("class=") + mc->name + ",bit,space=" + std::to_string(space->number);
        for (unsigned k = 0; k < RP_COUNT; ++k)
            b->psects[k] = newPsect("bit" + std::string(kPsectNames[k]) + name, 1, 0x100f + k,
                                    k == RP_IDATA ? std::string("class=CODE,space=0") : bitFlags);
        if (!targetSetup(b, mc->name)) {
            removeFrom(rt.all, b);
            continue;
        }
        b->enclosing = r;
        for (unsigned k = 0; k < RP_COUNT; ++k)
            if (b->psects[k] && r->psects[k]) {
                PsectDesc *tail = r->psects[k];
                while (tail->next) tail = tail->next;
                tail->next = b->psects[k];
            }
        if (b->psects[RP_CSTACK]) {
            b->flags |= RF_STACK;
            rt.stackRegions.push_back(b);
        }
        rt.bitRegions.push_back(b);
    }
}

bool cmpRegionPref(const MemoryRegion *a, const MemoryRegion *b) {
    if (a->number != b->number) return a->number < b->number;
    if ((a->enclosing != nullptr) != (b->enclosing != nullptr)) return a->enclosing != nullptr;
    if (a->enclosing == b) return true;
    if (b->enclosing == a) return false;
    if (a->size != b->size) return a->size > b->size;
    return a->serial > b->serial;
}

bool cmpRegionBySize(const MemoryRegion *a, const MemoryRegion *b) {
    if (a->size != b->size) return a->size > b->size;
    if (a->low != b->low) return a->low > b->low;
    return a->serial > b->serial;
}

bool encloses(const MemoryRegion *outer, const MemoryRegion *inner) {
    for (const MemoryRegion *e = inner->enclosing; e; e = e->enclosing)
        if (e == outer) return true;
    return false;
}

// Nesting order: every region before the regions that enclose it, otherwise
// lower number, then higher low address, then later serial first.
void sortNesting(std::vector<MemoryRegion *> &list) {
    std::stable_sort(list.begin(), list.end(), [](const MemoryRegion *a, const MemoryRegion *b) {
        if (a->number != b->number) return a->number < b->number;
        if (a->low != b->low) return a->low > b->low;
        return a->serial > b->serial;
    });
    // Move each region in front of the first region that encloses it.
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (encloses(list[j], list[i])) {
                MemoryRegion *r = list[i];
                list.erase(list.begin() + static_cast<long>(i));
                list.insert(list.begin() + static_cast<long>(j), r);
                break;
            }
        }
    }
}

bool isCandidate(const MemoryRegion *r) {
    const RegionTables &rt = regiontables();
    return r->space == 1 && !(r->flags & RF_SFR) && r != rt.data && r != rt.stack;
}

const std::vector<MemoryRegion *> *groupOf(uint32_t bits) {
    for (auto &g : regiontables().groups)
        if (g.first == bits) return &g.second;
    return nullptr;
}

bool onList(const std::vector<Symbol *> &list, const Symbol *s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

int32_t placementPriority(Symbol *s) {
    uint32_t size = typeSize(s->type);
    if ((s->flags & SF_ABSOLUTE) || size == 0) return 0;
    int64_t w = static_cast<int64_t>(typeAccessWidth(s->type)) * s->useWeight;
    if (s->type && s->type->kind == TK_QUALIFIER) {
        uint32_t q = s->type->qualifiers;
        if (gen.addrQualMode >= 1 && gen.addrQualMode <= 3) {
            if (q & ~0xf3u) w *= gen.addrQualMode == 2 ? 5 : 2;
        } else if (gen.addrQualMode == 0 && (q & kQualNear)) {
            w *= 3;
        }
        if (q & 0x2) w *= 2;
    }
    if (s->dataList != DL_NV) w += 5;
    return static_cast<int32_t>(w * 256 / static_cast<int64_t>(size));
}

bool cmpPlacement(Symbol *a, Symbol *b) {
    bool ab = isBitType(a->type), bb = isBitType(b->type);
    if (ab != bb) return ab;
    if (ab) return a->serial < b->serial;
    int32_t pa = placementPriority(a), pb = placementPriority(b);
    if (pa != pb) return pa > pb;
    return a->serial < b->serial;
}

void nestedUsage(MemoryRegion *r) {
    uint32_t sum = 0;
    for (MemoryRegion *n : r->nested) {
        nestedUsage(n);
        sum += regionUsed(n);
    }
    r->nestedUsage = sum;
}

RegionFacts regionFacts(const Symbol *s) {
    RegionFacts f;
    if (s == nullptr || s->region == nullptr) return f;
    f.exists = true;
    f.bank = s->region->bank;
    f.space = s->region->space;
    f.flags = s->region->flags;
    f.name = s->region->name;
    return f;
}

// The placement and pointer-record facts that the predicates, the data
// definitions and the start-up code read.
void installPlacementFacts() {
    PredicateHooks &h = predicateHooks();
    h.symRegion = regionFacts;
    h.targetFlags = [](const ExprNode *n, uint32_t &flags) {
        auto *p = n != nullptr ? static_cast<PointerInfo *>(n->targets) : nullptr;
        if (p == nullptr) return false;
        // Classified afresh: a record that no pointer variable holds (the
        // value read through a pointer to pointers) is classified by
        // nothing else, and its targets' banks may have moved since.
        (void)pointerSize(p, n->type);
        flags = p->classFlags;
        return true;
    };
    h.targetSymbol = [](const ExprNode *n) -> const Symbol * {
        auto *p = n != nullptr ? static_cast<PointerInfo *>(n->targets) : nullptr;
        if (p == nullptr) return nullptr;
        for (PointerInfo *t : p->targets)
            if (t->sym != nullptr) return t->sym;
        return nullptr;
    };
    asmwriter().mapPsectName = mapPsectName;
    asmwriter().isPsectMapped = isPsectMapped;
}

}  // namespace

// The run-time routines that generated code may call: the modules of the
// p-code libraries that define them are loaded. Only the groups that the
// statements read so far may call are asked for (noteRuntimeNeeds).
void requestRuntimeNames() {
    const uint32_t needs = gen.runtimeNeeds;
    static const char *const kFloat[] = {"___%sadd", "___%sdiv", "___%smul", "___%ssub", "___%stol",
                                         "___%sneg", "___lbto%s", "___abto%s", "___awto%s", "___lwto%s",
                                         "___alto%s", "___llto%s", "___ltto%s", "___atto%s", "___%sge"};
    static const char *const kInteger[] = {"___lmul",  "___tmul",  "___wmul",  "___bmul",  "___bwmul", "___abwmul",
                                           "___lbmod", "___lbdiv",
                                           "___abmod", "___abdiv", "___lwmod", "___lwdiv", "___awmod", "___awdiv",
                                           "___aldiv", "___almod", "___llmod", "___lldiv", "___ltdiv", "___atdiv",
                                           "___atmod", "___ltmod", "_eecpymem", "_memcpyee", "___scopy",
                                           "___scopyw"};
    // The rest of what the rewrite rules call: comparison for equality,
    // conversions to integers and between the float forms, shifts by a
    // count known at run time.
    static const char *const kFloatMore[] = {"___%seq",   "___%stoab", "___%stoaw", "___%stoat", "___%stoal",
                                             "___%stolb", "___%stolw", "___%stolt", "___%stoll"};
    static const char *const kShift[] = {"___bshl",  "___wshl",  "___tshl",  "___lshl",  "___abshr", "___awshr",
                                         "___atshr", "___alshr", "___lbshr", "___lwshr", "___ltshr", "___llshr"};
    auto floats = [](const char *kind, const char *const *forms, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            std::string name = forms[i];
            name.replace(name.find("%s"), 2, kind);
            requestName(name.c_str());
        }
    };
    const bool tri = (needs & kNeedTriFloat) != 0 && typeSize(typeNamed("f")) == 3;
    const bool wide = (needs & kNeedWideFloat) != 0 && typeSize(typeNamed("d")) == 4;
    if (tri) floats("ft", kFloat, std::size(kFloat));
    if (wide) floats("fl", kFloat, std::size(kFloat));
    for (const char *name : kInteger) {
        const bool copy = std::strcmp(name, "___scopy") == 0 || std::strcmp(name, "___scopyw") == 0;
        const bool eeprom = name[1] != '_';
        const bool multiply = std::strstr(name, "mul") != nullptr;
        if (eeprom || (copy && (needs & kNeedCopy)) || (multiply && (needs & kNeedMultiply)) ||
            (!copy && !multiply && (needs & kNeedDivide)))
            requestName(name);
    }
    if (tri) floats("ft", kFloatMore, std::size(kFloatMore));
    if (wide) floats("fl", kFloatMore, std::size(kFloatMore));
    if (tri && wide) {
        requestName("___fttofl");
        requestName("___fltoft");
    }
    if (needs & kNeedShift)
        for (const char *name : kShift) requestName(name);
}

namespace {

// What a type, through its pointer, array and function levels, asks for:
// floating values of either form, structure copies, scaled pointers.
uint32_t typeNeeds(TypeNode *t) {
    uint32_t needs = 0;
    for (int depth = 0; t != nullptr && depth < 64; ++depth) {
        TypeNode *u = typeUnqual(t);
        if (u == nullptr) break;
        switch (u->kind) {
        case TK_BASIC:
        case TK_ENUM:
            if (u->arith == AC_FLOAT) needs |= u->size == 3 ? kNeedTriFloat : kNeedWideFloat;
            return needs;
        case TK_STRUCT: return needs | kNeedCopy;
        case TK_POINTER:
        case TK_ARRAY: needs |= kNeedPointer; break;
        default: break;
        }
        t = u->inner;
    }
    return needs;
}

// What the rewrite rules may make of one operator (its operands' types are
// taken from the leaves of the statement).
uint32_t operatorNeeds(uint32_t op) {
    switch (op) {
    case OP_MUL:
    case OP_ASG_MUL: return kNeedMultiply;
    // A division may become a product by the reciprocal or a shift.
    case OP_DIV:
    case OP_MOD:
    case OP_ASG_DIV:
    case OP_ASG_MOD: return kNeedDivide | kNeedMultiply | kNeedShift;
    case OP_SHL:
    case OP_SHR:
    case OP_ASG_SHL:
    case OP_ASG_SHR:
    case OP_SHL_ASSIGN_INT:
    case OP_SHR_ASSIGN_INT: return kNeedShift;
    case OP_ADD:
    case OP_SUB:
    case OP_ASG_ADD:
    case OP_ASG_SUB:
    case OP_POSTINC:
    case OP_POSTDEC: return kNeedArithmetic;
    default: return 0;
    }
}

void noteNode(const ExprNode *n, uint32_t &needs) {
    needs |= operatorNeeds(n->op) | typeNeeds(n->type);
    if (n->sym != nullptr) needs |= typeNeeds(n->sym->type);
}

// The groups a statement's facts give: pointer arithmetic scales by the
// element size (a product) and a difference of pointers divides by it.
uint32_t groupsOf(uint32_t needs) {
    uint32_t groups = needs & (kNeedMultiply | kNeedDivide | kNeedShift | kNeedCopy | kNeedTriFloat | kNeedWideFloat);
    if ((needs & kNeedArithmetic) && (needs & kNeedPointer)) groups |= kNeedMultiply | kNeedDivide | kNeedShift;
    return groups;
}

void noteTree(const ExprNode *n, uint32_t &needs, unsigned depth) {
    for (; n != nullptr; n = n->left) {
        if (++depth > 100000) {
            needs = kNeedAll;
            return;
        }
        noteNode(n, needs);
        if (n->children != nullptr)
            for (unsigned i = 0; i < n->children->count; ++i)
                noteTree(static_cast<const ExprNode *>(n->children->items[i]), needs, depth);
        if (ic_op_arity(static_cast<int>(n->op)) == OPP_BINARY) noteTree(n->right, needs, depth);
    }
}

}  // namespace

void noteRuntimeNeeds(const ExprNode *tree) {
    uint32_t needs = 0;
    noteTree(tree, needs, 0);
    gen.runtimeNeeds |= groupsOf(needs);
}

void noteRuntimeNeedsOfSequence(const Vector *seq) {
    uint32_t needs = 0;
    for (unsigned i = 0; seq != nullptr && i < seq->count; ++i) {
        const auto *n = static_cast<const ExprNode *>(seq->items[i]);
        if (n != nullptr) noteNode(n, needs);
    }
    gen.runtimeNeeds |= groupsOf(needs);
}

namespace {

// Whether the memory map gave any region of the data space.
bool haveDataRegions() {
    for (MemoryRegion *r : regiontables().all)
        if (r->space == 1 && r->memClass != nullptr) return true;
    return false;
}

}  // namespace

RegionTables &regiontables() {
    static RegionTables t;
    return t;
}

void regions_reset() { regiontables() = RegionTables{}; }

MemoryRegion *newRegion(const char *name, unsigned unitBits, MemoryRegion *enclosing, int space) {
    RegionTables &rt = regiontables();
    auto r = std::make_unique<MemoryRegion>();
    r->name = sc_intern(name);
    r->unitBits = unitBits != 0 ? unitBits : 8;
    r->enclosing = enclosing;
    r->space = space;
    r->serial = ++rt.serial;
    MemoryRegion *raw = r.get();
    rt.store.push_back(std::move(r));
    rt.all.push_back(raw);
    return raw;
}

void setupRegions() {
    RegionTables &rt = regiontables();
    rt.code = newRegion("CODE", 8, nullptr, 0);
    rt.data = newRegion("DATA", 8, nullptr, 1);
    rt.abs = newRegion("ABS", 8, nullptr, 1);
    rt.null = newRegion("NULL", 8, nullptr, -1);
    rt.stack = newRegion("STACK", 8, rt.data, 1);
    for (MemSpace *space = gen.optionSpaces; space; space = space->next)
        for (MemClass *mc = space->classes; mc; mc = mc->next)
            if (isDataRegion(mc->name, space->number)) makeClassRegions(space, mc);
    groupRegions();
    // The target's part: constants live in program space.
    rt.code->qualifiers = kQualConst;
    rt.code->psects[RP_DATA] = rt.code->psects[RP_IDATA] = &psectTable[constPsectRow()];
    // On Qel12 a constant that the short table cannot hold goes into a psect
    // of its own in the first half of a page, where the long read reaches it.
    if (targetmodel().family == kQel12) asmwriter().stringTextRow = kRowStringText12;
    installPlacementFacts();
}

void groupRegions() {
    RegionTables &rt = regiontables();
    std::stable_sort(rt.all.begin(), rt.all.end(), cmpRegionPref);
    std::stable_sort(rt.bitRegions.begin(), rt.bitRegions.end(), cmpRegionPref);
    std::stable_sort(rt.stackRegions.begin(), rt.stackRegions.end(), cmpRegionPref);
    rt.groups.clear();
    rt.selectingBits = 0;
    for (MemoryRegion *r : rt.all) {
        if (r->qualifiers == 0) continue;
        rt.selectingBits |= r->qualifiers;
        auto it = std::find_if(rt.groups.begin(), rt.groups.end(), [&](auto &g) { return g.first == r->qualifiers; });
        if (it == rt.groups.end()) {
            rt.groups.emplace_back(r->qualifiers, std::vector<MemoryRegion *>{});
            it = rt.groups.end() - 1;
        }
        it->second.push_back(r);
    }
}

uint32_t regionUsed(MemoryRegion *r) {
    if (!r) return 0;
    return r->autos + r->objects + (r->bits + 7) / 8 + (r->nvBits + 7) / 8 + r->other[0] + r->other[1] + r->nestedUsage;
}

void collectAbsObjects() {
    RegionTables &rt = regiontables();
    for (Symbol *s : datalayout().globalObjects)
        if ((s->flags & SF_ABSOLUTE) && !onList(rt.absObjects, s)) rt.absObjects.push_back(s);
}

void nestRegions() {
    RegionTables &rt = regiontables();
    if (rt.nestedDone) return;
    for (MemoryRegion *r : rt.all)
        if (isCandidate(r)) r->enclosing = nullptr;
    std::vector<MemoryRegion *> bySize = rt.all;
    std::stable_sort(bySize.begin(), bySize.end(), cmpRegionBySize);
    for (MemoryRegion *p : bySize) {
        if (!isCandidate(p)) continue;
        MemoryRegion *found = nullptr;
        for (MemoryRegion *q : bySize) {
            if (q == p || !isCandidate(q) || q->space != p->space || q->unitBits < p->unitBits) continue;
            if (q->low <= p->low && q->low + q->size >= p->low + p->size && neitherBigRam(p, q)) {
                found = q;
                break;
            }
        }
        p->enclosing = found ? found : rt.data;
    }
    sortNesting(rt.all);
    int n = 0;
    for (MemoryRegion *r : rt.all) {
        if (r->space != 1) continue;
        if (r->flags & RF_SFR) r->size = 0;
        else r->number = n++;
    }
}

void carveAbsRegions() {
    RegionTables &rt = regiontables();
    if (rt.absCarved) return;
    for (Symbol *s : rt.absObjects) {
        if (!(s->flags & SF_ABSOLUTE)) continue;
        if ((s->storage == 4 || s->storage == 5) && isConstQualified(s->type)) {
            s->region = rt.code;
            continue;
        }
        uint32_t f = s->address, g = typeSize(s->type);
        if (isBitType(s->type)) {
            f = s->address / 8;
            g = 1;
        }
        uint32_t h = f + g;
        std::vector<MemoryRegion *> drop;
        MemoryRegion *home = nullptr;
        for (size_t i = 0; i < rt.all.size(); ++i) {
            MemoryRegion *r = rt.all[i];
            if (r->space != 1 || (r->flags & RF_SFR)) continue;
            uint32_t l = r->low, o = r->low + r->size;
            if (!(l < h && f < o)) continue;
            if (l <= f) home = r;
            if (f <= l && h >= o) {
                drop.push_back(r);
            } else if (f <= l) {
                r->low = h;
                r->size = o - h;
                r->flags |= RF_SPLIT;
            } else if (h >= o) {
                r->size = f - l;
                r->flags |= RF_SPLIT;
            } else {
                MemoryRegion *n = newRegion((std::string(r->name) + "h").c_str(), r->unitBits, r->enclosing, r->space);
                uint32_t serial = n->serial;
                *n = MemoryRegion{};
                n->name = sc_intern((std::string(r->name) + "h").c_str());
                n->enclosing = r->enclosing;
                n->bank = r->bank;
                n->unitBits = r->unitBits;
                n->qualifiers = r->qualifiers;
                n->memClass = r->memClass;
                n->number = r->number;
                n->space = r->space;
                n->flags = r->flags | RF_SPLIT;
                n->serial = serial;
                n->low = h;
                n->size = o - h;
                for (unsigned k = 0; k < RP_COUNT; ++k) {
                    if (!r->psects[k]) continue;
                    PsectDesc *c = newPsect(std::string(r->psects[k]->nameFormat) + "h", r->psects[k]->addrUnit,
                                            r->psects[k]->kind, r->psects[k]->flagText);
                    std::copy(std::begin(r->psects[k]->run), std::end(r->psects[k]->run), c->run);
                    n->psects[k] = c;
                    r->psects[k]->nameFormat = sc_intern((std::string(r->psects[k]->nameFormat) + "l").c_str());
                }
                r->size = f - l;
                r->flags |= RF_SPLIT;
                r->name = sc_intern((std::string(r->name) + "l").c_str());
                if (contains(rt.stackRegions, r)) rt.stackRegions.push_back(n);
                if (contains(rt.bitRegions, r)) rt.bitRegions.push_back(n);
            }
        }
        if (home) s->region = home;
        if (!s->region) s->region = rt.abs;
        for (MemoryRegion *r : drop) {
            removeFrom(rt.stackRegions, r);
            removeFrom(rt.bitRegions, r);
            removeFrom(rt.all, r);
        }
    }
    nestRegions();
    placeAbsObjects();
    rt.data->size = 0;
    for (MemoryRegion *r : rt.all) r->nested.clear();
    for (MemoryRegion *r : rt.all)
        if (r->enclosing) r->enclosing->nested.push_back(r);
    rt.nestedDone = true;
    rt.absCarved = true;
}

bool regionFits(MemoryRegion *region, Symbol *sym) {
    bool bit = isBitType(sym->type);
    uint32_t need = isFunctionType(sym->type) ? 0 : bit ? 1 : typeSize(sym->type);
    if (!regionAccepts(region, sym)) return false;
    if (sym->dataList == DL_IDATA && !region->psects[RP_IDATA]) return false;
    if (bit) {
        if (region->unitBits != 1) return false;
        uint32_t counter = sym->dataList == DL_NV ? region->nvBits : region->bits;
        if (counter % 8 != 0) return true;
    } else if (region->unitBits < 8) {
        return false;
    }
    if (region->size == 0 || regionUsed(region) + need > region->size) return false;
    return !region->enclosing || regionHasRoom(region->enclosing, need);
}

MemoryRegion *findRegion(Symbol *sym, bool report) {
    RegionTables &rt = regiontables();
    bool bit = isBitType(sym->type);
    bool func = isFunctionType(sym->type);
    uint32_t need = func ? 0 : bit ? 1 : typeSize(sym->type);
    bool local = sym->storage >= 0 && sym->storage <= 3;
    const std::vector<MemoryRegion *> *fallback = local ? &rt.stackRegions : &autoRegions();
    const std::vector<MemoryRegion *> *list = nullptr;
    if (bit && !func) {
        list = &rt.bitRegions;
    } else if (!func && gen.addrQualMode != 0 && sym->type && sym->type->kind == TK_QUALIFIER &&
               (sym->type->qualifiers & rt.selectingBits) != 0) {
        list = groupOf(sym->type->qualifiers & rt.selectingBits);
    } else if (!func && gen.addrQualMode == 2 && sym->type && sym->type->kind == TK_QUALIFIER &&
               (sym->type->qualifiers & (kQualBank0 | kQualBank1 | kQualBank2 | kQualBank3)) != 0) {
        // a bank the chip does not have: a required placement finds no room
        static const std::vector<MemoryRegion *> kNoBank;
        list = &kNoBank;
    }
    if (!list) list = fallback;
    // A library module's objects add to the program's, which fills the small
    // common memory and the first bank first: they go to a later bank when
    // one has room.
    if (gen.libraryModule && !local && !bit && list == fallback) {
        std::vector<MemoryRegion *> banked;
        for (MemoryRegion *r : *list)
            if (r->bank > 0) banked.push_back(r);
        if (!banked.empty())
            std::rotate(banked.begin(), banked.begin() + libraryModuleHash() % banked.size(), banked.end());
        for (MemoryRegion *r : banked)
            if (regionFits(r, sym)) return r;
    }
    bool first = true;
    for (;;) {
        size_t start = 0;
        if (first && sym->region) {
            auto it = std::find(list->begin(), list->end(), sym->region);
            if (it != list->end()) start = static_cast<size_t>(it - list->begin());
        }
        for (size_t i = start; i < list->size(); ++i)
            if (regionFits((*list)[i], sym)) return (*list)[i];
        if (bit || list == &rt.all || gen.addrQualMode == 2 || list == fallback || !first) break;
        list = fallback;
        first = false;
    }
    // The placement runs more than once (the qualified objects first): an
    // object that finds no room is reported the first time only.
    if (report && std::find(rt.unplaced.begin(), rt.unplaced.end(), sym) == rt.unplaced.end()) {
        rt.unplaced.push_back(sym);
        SourceAtDeclaration at(sym->srcFile, sym->srcLine);
        alert_report(kMsgCannotPlace, need, need != 1 ? "s" : "", sym->asmName ? sym->asmName : sym->name);
    }
    return nullptr;
}

void allocGlobals(Vector *changed, bool firstPass) { placeGlobals(changed, firstPass); }

namespace {

// One placement of the candidates in their order; false when one of them
// finds no room. When `report`, every object that finds none gets 1250 and
// the others are still placed.
bool placeInOrder(const std::vector<Symbol *> &cands, bool report) {
    bool all = true;
    for (Symbol *s : cands) {
        uint32_t size = typeSize(s->type);
        MemoryRegion *region = nullptr;
        if (!(s->locFlags & LF_PLACED)) {
            for (Symbol *f : s->users) {
                if (f->frameSize[0] != 0 && f->region && regionFits(f->region, s)) {
                    region = f->region;
                    break;
                }
                for (Symbol *a : f->autos)
                    if ((a->locFlags & 0x1) && a->region && regionFits(a->region, s)) {
                        region = a->region;
                        break;
                    }
                if (region) break;
            }
        }
        if (!region) region = findRegion(s, report);
        if (!region) {
            if (!report) return false;
            all = false;
            continue;
        }
        if (region != s->region) {
            s->region = region;
            propagateRegion(s);
        }
        s->locFlags |= LF_PLACED;
        if (isBitType(s->type)) {
            if (s->dataList == DL_NV) ++region->nvBits;
            else ++region->bits;
        } else {
            region->objects += size;
        }
        regionTotals();
    }
    return all;
}

}  // namespace

bool placeGlobals(Vector *changed, bool firstPass) {
    RegionTables &rt = regiontables();
    if (firstPass && gen.addrQualMode != 2) return false;
    // Without a memory map there is nothing to place objects in.
    if (!haveDataRegions()) return false;
    for (MemoryRegion *r : rt.all) r->objects = r->bits = r->nvBits = 0;
    layoutData();
    DataLayout &d = datalayout();
    std::vector<Symbol *> cands;
    for (auto *list : {&d.nvObjects, &d.bssObjects, &d.idataObjects})
        for (Symbol *s : *list) {
            if (s->flags & (SF_ABSOLUTE | SF_UNDEFINED)) continue;
            if (firstPass && !(s->type && s->type->kind == TK_QUALIFIER && (s->type->qualifiers & ~0xf3u))) continue;
            cands.push_back(s);
        }
    std::stable_sort(cands.begin(), cands.end(), cmpPlacement);
    struct Before {
        MemoryRegion *region;
        uint32_t locFlags;
    };
    std::vector<Before> before;
    before.reserve(cands.size());
    for (Symbol *s : cands) before.push_back({s->region, s->locFlags});
    auto restore = [&] {
        for (MemoryRegion *r : rt.all) r->objects = r->bits = r->nvBits = 0;
        for (size_t i = 0; i < cands.size(); ++i) {
            cands[i]->locFlags = before[i].locFlags;
            if (cands[i]->region != before[i].region) {
                cands[i]->region = before[i].region;
                propagateRegion(cands[i]);
            }
        }
        regionTotals();
    };
    // The busiest objects per byte go first, to the cheapest regions. When
    // that leaves an object no bank with room (small banks cut up by the
    // frames and the earlier objects), the objects are placed again largest
    // first, which packs the banks better; failing that too, the first order
    // reports the object that finds no room.
    if (!placeInOrder(cands, false)) {
        restore();
        std::vector<Symbol *> bySize = cands;
        std::stable_sort(bySize.begin(), bySize.end(), [](Symbol *a, Symbol *b) {
            bool ab = isBitType(a->type), bb = isBitType(b->type);
            if (ab != bb) return ab;
            return !ab && typeSize(a->type) > typeSize(b->type);
        });
        if (!placeInOrder(bySize, false)) {
            restore();
            placeInOrder(cands, true);
        }
    }
    bool any = false;
    for (size_t i = 0; i < cands.size(); ++i)
        if (cands[i]->region != before[i].region) {
            any = true;
            if (changed && vec_index(changed, cands[i]) < 0) vec_push(changed, cands[i]);
        }
    return any;
}

void regionTotals() {
    for (MemoryRegion *r : regiontables().all)
        if (!r->enclosing && !r->nested.empty()) nestedUsage(r);
}

void propagateRegion(Symbol *sym) {
    if (sym->flags & SF_PROPAGATING) return;
    sym->flags |= SF_PROPAGATING;
    for (MemberCopyGroup *g : sym->memberGroups)
        for (Symbol *c : g->copies) {
            c->region = sym->region;
            propagateRegion(c);
        }
    sym->flags &= ~SF_PROPAGATING;
}

bool regionAccepts(MemoryRegion *region, Symbol *sym) {
    if (!region) return false;
    if (typeSize(sym->type) > targetmodel().largestBankSize && !(sym->flags & SF_MADE) &&
        targetmodel().largestBankSize != 0)
        return (region->flags & RF_LINEAR) != 0;
    return !(region->flags & RF_LINEAR) && region->space != 2;
}

bool neitherBigRam(MemoryRegion *a, MemoryRegion *b) {
    return std::strcmp(a->name, "BIGRAM") != 0 && std::strcmp(b->name, "BIGRAM") != 0;
}

const std::vector<MemoryRegion *> &autoRegions() {
    RegionTables &rt = regiontables();
    if (targetmodel().family != kQel14E) return rt.stackRegions;
    rt.autoList = rt.stackRegions;
    const std::vector<MemoryRegion *> &more = !rt.linearPlaced ? rt.bigramRegions
                                              : rt.linearObjectsExist ? rt.linearBanks
                                                                      : std::vector<MemoryRegion *>{};
    rt.autoList.insert(rt.autoList.end(), more.begin(), more.end());
    return rt.autoList;
}

namespace {

// Reports a message at the declaration of a symbol.
void reportAtDecl(Symbol *s, unsigned number, const char *name, const char *what) {
    const char *file = gen.curSrcFile;
    unsigned line = gen.curSrcLine;
    if (s->srcFile) {
        gen.curSrcFile = s->srcFile;
        gen.curSrcLine = s->srcLine;
    }
    alert_report_once(number, name, what);
    gen.curSrcFile = file;
    gen.curSrcLine = line;
}

const char *symName(const Symbol *s) { return s->asmName ? s->asmName : s->name; }

MemoryRegion *bigramHolding(uint32_t lo, uint32_t hi) {
    for (MemoryRegion *r : regiontables().bigramRegions)
        if (r->low <= lo && hi <= r->low + r->size - 1) return r;
    return nullptr;
}

// One region of a chain and the bytes the object takes there.
struct ChainPart {
    MemoryRegion *region;
    bool whole;
};

}  // namespace

void placeAbsObjects() {
    RegionTables &rt = regiontables();
    if (targetmodel().family != kQel14E || gen.fnListMode) return;
    rt.linearPlaced = true;
    if (rt.linearObjects.empty()) return;
    rt.linearBanks.clear();
    for (MemoryRegion *r : rt.all)
        if (r->space == 1 && r->unitBits == 8 && r->bank >= 0 && !(r->flags & (RF_SFR | RF_SPLIT)) && r->size != 0)
            rt.linearBanks.push_back(r);
    std::stable_sort(rt.linearBanks.begin(), rt.linearBanks.end(), [](const MemoryRegion *a, const MemoryRegion *b) {
        if (a->number != b->number) return a->number > b->number;
        if (a->bank != b->bank) return a->bank > b->bank;
        return a->serial > b->serial;
    });
    std::stable_sort(rt.linearObjects.begin(), rt.linearObjects.end(), [](const Symbol *a, const Symbol *b) {
        bool fa = a->flags & SF_LINEAR_ADDRESS, fb = b->flags & SF_LINEAR_ADDRESS;
        if (fa != fb) return fa;
        uint32_t sa = typeSize(a->type), sb = typeSize(b->type);
        if (sa != sb) return sa > sb;
        return a->serial < b->serial;
    });
    for (MemSpace *space = gen.optionSpaces; space; space = space->next)
        if (space->number == 1) ms_clear_used(space);
    const size_t n = rt.linearBanks.size();
    for (Symbol *s : rt.linearObjects) {
        bool fixed = (s->flags & SF_LINEAR_ADDRESS) != 0;
        if (fixed) s->flags |= SF_ABSOLUTE;
        uint32_t size = typeSize(s->type);
        uint32_t c = fixed ? linearToBanked(s->address + size - 1) : 0;
        bool placed = false;
        for (size_t i = 0; i < n && !placed; ++i) {
            MemoryRegion *r0 = rt.linearBanks[i];
            if (fixed ? !(r0->low <= c && c < r0->low + r0->size) : r0->size == 0) continue;
            uint32_t rest = fixed ? size - std::min(size, c - r0->low + 1) : size;
            std::vector<ChainPart> chain;
            bool ok = true;
            int prevBank = r0->bank;
            for (size_t j = fixed ? i + 1 : i; rest != 0; ++j) {
                MemoryRegion *r = j < n ? rt.linearBanks[j] : nullptr;
                if (r == nullptr || r->size == 0 || (j != i && r->bank != prevBank - 1)) {
                    ok = false;
                    break;
                }
                bool whole = r->size < rest;
                chain.push_back({r, whole});
                rest -= whole ? r->size : rest;
                prevBank = r->bank;
            }
            if (!ok) continue;
            MemRange range{};
            if (fixed) {
                range.lo = s->address;
                range.hi = s->address + size - 1;
            } else {
                range.hi = bankedToLinear(r0->low + r0->size - 1);
                range.lo = range.hi + 1 - size;
            }
            if (rt.bigramClass == nullptr || !mc_contains(&range, rt.bigramClass)) continue;
            mc_add_range(rt.bigramClass, MC_RESERVED, range.lo, range.hi, 0);
            // The reservations, bank by bank.
            const char *name = symName(s);
            uint32_t left = size;
            if (fixed) {
                uint32_t part = std::min(size, c - r0->low + 1);
                asmPrintf("DABS 1,%u,%u\t;%s\n", r0->low, part, name);
                r0->size = r0->low + r0->size - (c + 1);
                r0->low = c + 1;
                left -= part;
            }
            uint32_t lastStart = fixed ? r0->low : 0;
            for (const ChainPart &p : chain) {
                MemoryRegion *r = p.region;
                uint32_t part = p.whole ? r->size : left;
                lastStart = r->low + r->size - part;
                asmPrintf("DABS 1,%u,%u\t;%s\n", lastStart, part, name);
                r->size -= part;
                left -= part;
            }
            if (!fixed) {
                s->address = bankedToLinear(lastStart);
                s->flags |= SF_ABSOLUTE | SF_LINEAR_PLACED;
            }
            placed = true;
        }
        if (!placed) {
            SourceAtDeclaration at(s->srcFile, s->srcLine);
            alert_report_once(kMsgCannotPlace, size, "s", symName(s));
            continue;
        }
        s->region = bigramHolding(s->address, s->address + size - 1);
        if (s->region == nullptr) reportAtDecl(s, kMsgOutsideData, symName(s), "data");
    }
    forgetAbsPsectEquates();
}

void setVarRegion(Symbol *s) {
    RegionTables &rt = regiontables();
    if (isFunctionType(s->type)) return;
    if (!haveDataRegions()) return;
    if ((s->flags & SF_ABSOLUTE) && s->region && s->region->space == 0) asmwriter().absInCode = true;
    if (s->storage > 3 && isConstQualified(s->type)) {
        s->region = rt.code;
        return;
    }
    TargetModel &tm = targetmodel();
    uint32_t bytes = typeSize(s->type);
    if (tm.family == kQel14E && tm.largestBankSize != 0 && bytes > tm.largestBankSize && !(s->flags & SF_MADE)) {
        // Bigger than a bank: linear memory.
        if (s->flags & SF_ABSOLUTE) {
            s->flags = (s->flags & ~SF_ABSOLUTE) | SF_LINEAR_ADDRESS;
            if (s->address <= 0x1FFF) s->address = bankedToLinear(s->address);
        }
        if (std::find(rt.linearObjects.begin(), rt.linearObjects.end(), s) == rt.linearObjects.end())
            rt.linearObjects.push_back(s);
        rt.linearObjectsExist = true;
        if (!rt.linearPlaced) {
            if (!rt.bigramRegions.empty()) s->region = rt.bigramRegions.front();
        } else {
            for (MemoryRegion *r : rt.linearBanks)
                if (r->low <= s->address && r->low + r->size > s->address + bytes) {
                    s->region = r;
                    break;
                }
        }
        return;
    }
    if (!(s->flags & SF_ABSOLUTE)) return;
    uint32_t a = s->address, n = bytes;
    bool bit = isBitType(s->type);
    if (bit) {
        a /= 8;
        n = 0;
    }
    TargetModel &m = tm;
    if (m.family == kQel12 && m.btempSize && a >= m.btempAddr && a <= m.btempAddr + m.btempSize - 1)
        alert_report(kMsgInBtemp, s->asmName ? s->asmName : s->name, "common", m.btempAddr, m.btempAddr + m.btempSize - 1);
    if (n <= m.largestBankSize && a > 0x1FFF) {
        uint32_t b = linearToBanked(a);
        s->address = bit ? (b << 3) | (s->address & 7) : b;
        a = b;
    }
    for (MemoryRegion *r : rt.all) {
        if (r->space != 1 || r == rt.data || r == rt.stack || r == rt.abs || r->size == 0) continue;
        if (r->low <= a && a + n <= r->low + r->size) {
            s->region = r;
            if (r->flags & RF_SFR) s->locFlags |= 0x10;
            return;
        }
    }
    if (s->flags & SF_MADE) {
        s->region = rt.data;
        return;
    }
    const char *file = gen.curSrcFile;
    unsigned line = gen.curSrcLine;
    if (s->srcFile) {
        gen.curSrcFile = s->srcFile;
        gen.curSrcLine = s->srcLine;
    }
    alert_report(kMsgOutsideData, s->asmName ? s->asmName : s->name, "data");
    gen.curSrcFile = file;
    gen.curSrcLine = line;
}
