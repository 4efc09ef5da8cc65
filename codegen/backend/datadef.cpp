#include "datadef.h"

#include <algorithm>
#include <cstring>

#include "alert.h"
#include "asmwriter.h"
#include "banksel.h"
#include "format.h"
#include "funcentry.h"
#include "funcsyms.h"
#include "genmar.h"
#include "predicates.h"
#include "regions.h"
#include "datalayout.h"
#include "pointers.h"
#include "regmodel.h"
#include "symtypes.h"
#include "targetmem.h"
#include "targetnames.h"

namespace {

constexpr unsigned kMsgBigConst = 1391;
constexpr unsigned kMsgSizeLetter = 685;


bool dry() { return gen.dryRun || asmwriter().dryRun; }

const char *nameOf(const Symbol *s) { return s && s->asmName ? s->asmName : s && s->name ? s->name : ""; }

const MemoryRegion *regionOf(const Symbol *s) { return s ? s->region : nullptr; }

uint32_t refCount(const Symbol *s) {
    EntryFacts &f = entryfacts();
    return f.refCount ? f.refCount(s) : 1;
}

// The data lists of the layout as the definitions name them: the bss list,
// the data list (initialised RAM: idataObjects), the idata list (values in
// program space: constObjects) and the persistent list.
int dataListOf(const Symbol *s) {
    EntryFacts &f = entryfacts();
    if (f.dataList) return f.dataList(s);
    switch (s->dataList) {
    case DL_BSS: return kListBss;
    case DL_IDATA: return kListData;
    case DL_CONST: return kListIdata;
    case DL_NV: return kListNv;
    default: return kListNone;
    }
}

bool onConstList(const Symbol *s) { return dataListOf(s) == kListIdata; }

bool hasInit(const Symbol *s) {
    EntryFacts &f = entryfacts();
    if (f.hasInitializer) return f.hasInitializer(s);
    return s->initList && vec_size(s->initList) != 0;
}

PsectDesc *regionPsectOf(const Symbol *s, int which) {
    EntryFacts &f = entryfacts();
    if (f.regionPsect) return f.regionPsect(s, which);
    return s->region && which >= 0 && which < static_cast<int>(RP_COUNT) ? s->region->psects[which] : nullptr;
}

Symbol *ptrSymbolOf(PointerInfo *p) {
    EntryFacts &f = entryfacts();
    return f.ptrSymbol ? f.ptrSymbol(p) : p->sym;
}

void ptrTargetsInto(PointerInfo *p, std::vector<Symbol *> &out) {
    out.clear();
    EntryFacts &f = entryfacts();
    if (f.ptrTargets) {
        f.ptrTargets(p, out);
        return;
    }
    for (PointerInfo *t : p->targets)
        if (t->sym) out.push_back(t->sym);
}

std::vector<Symbol *> ptrTargetsOf(PointerInfo *p) {
    std::vector<Symbol *> out;
    ptrTargetsInto(p, out);
    return out;
}


uint32_t ptrLargestOf(PointerInfo *p) {
    EntryFacts &f = entryfacts();
    return f.ptrLargest ? f.ptrLargest(p) : p->size;
}

void ptrStoreOf(PointerInfo *p, uint32_t flags, uint32_t largest) {
    EntryFacts &f = entryfacts();
    if (f.ptrStore) {
        f.ptrStore(p, flags, largest);
        return;
    }
    p->classFlags = flags;
    p->size = largest;
}


bool isFunctionType(TypeNode *t) {
    t = typeUnqual(t);
    return t && t->kind == TK_FUNCTION;
}

uint32_t sizeOf(const Symbol *s) { return s && s->type ? typeSize(s->type) : 0; }

PsectSubject subjectOf(const Symbol *s) {
    PsectSubject p;
    p.asmName = nameOf(s);
    p.absolute = (s->flags & SF_ABSOLUTE) != 0;
    const MemoryRegion *r = regionOf(s);
    p.absConstInCode = p.absolute && r && r->space == 0 && hasInit(s);
    p.inConstObjects = onConstList(s);
    return p;
}

bool isPlaceholder(const Symbol *s, const char *name) {
    return s && s->name && s->name[0] == name[0] && std::strcmp(s->name, name) == 0;
}

}  // namespace

// ---- data object lines ----

void emitGlobalDecl(Symbol *sym) {
    if (!sym || dry()) return;
    const MemoryRegion *r = regionOf(sym);
    if (refCount(sym) == 0 && r && (r->flags & kRegionSfr)) return;
    const char *name = nameOf(sym);
    std::string text = fmt("\tglobal\t%s\n", name);
    if ((sym->flags & SF_ABSOLUTE) && (sym->flags & SF_UNDEFINED))
        text += fmt("%s\tset\t0x%lX\n", name, static_cast<unsigned long>(sym->address));
    if ((sym->flags & SF_ABSOLUTE) && r && r->space == 0 && hasInit(sym))
        text += fmt("\tglobal\t%s_absaddr\n%s_absaddr\tset\t0x%lX\n", name, name, static_cast<unsigned long>(sym->address));
    flushPsect(false);
    asmDirect(text);
}

void emitLabel(Symbol *sym) {
    if (!sym) return;
    uint32_t size = sizeOf(sym);
    if (targetmodel().family == kQel12 && onConstList(sym) && size >= 256)
        alert_report_once(kMsgBigConst, size, 255u);
    sym->flags |= SF_LABEL_WRITTEN;
    asmPrintf("%s:\n", nameOf(sym));
}

void emitSpace(uint32_t bytes) {
    if (!bytes) return;
    switch (asmwriter().pendingKind & kPsectKindMask) {
    case 4:
    case 10:
    case 11:
    case 13:
    case 14:
    case 18:
        // Bytes of code-space psects are return instructions.
        for (uint32_t i = 0; i < bytes; ++i) asmPrintf("\tretlw\t0\n");
        break;
    default: asmPrintf("\tds\t%u\n", bytes); break;
    }
}

void emitObjectDef(Symbol *sym) {
    if (!sym || !sym->type) return;
    TypeNode *t = typeUnqual(sym->type);
    if (t && t->kind == TK_FUNCTION) return;
    EntryState &st = entrystate();
    int list = dataListOf(sym);
    const MemoryRegion *r = regionOf(sym);
    bool absolute = (sym->flags & SF_ABSOLUTE) != 0;
    auto regionPsect = [&](int which) { return regionPsectOf(sym, which); };

    PsectDesc *p = nullptr;
    bool ordinary = !absolute || (sym->flags & SF_LINEAR_PLACED);
    if (absolute && list == kListIdata) {
        p = stringTableFits() ? &psectTable[constPsectRow()] : &psectTable[asmwriter().stringTextRow];
        ordinary = false;
    } else if (absolute && list == kListData) {
        p = regionPsect(kPsectData);
        ordinary = false;
    } else if (ordinary) {
        if (sym->storage == 2) p = regionPsect(kPsectStack);
        else if (list == kListBss) p = regionPsect(kPsectBss);
        else if (list == kListData) p = regionPsect(kPsectData);
        else if (list == kListIdata) p = regionPsect(kPsectIdata);
        else if (list == kListNv) p = regionPsect(kPsectNv);
    }
    bool linear = r && (r->flags & kRegionLinear);
    if (p && !linear) {
        PsectSubject s = subjectOf(sym);
        selectPsect(&s, p);
        flushPsect(false);
    } else if (p && linear) {
        if (list == kListData || (list == kListBss && (sym->flags & SF_LINEAR_PLACED))) {
            const char *mapped = asmwriter().mapPsectName ? asmwriter().mapPsectName(p->nameFormat) : p->nameFormat;
            std::string pname = mapped;
            auto &eq = st.absPsectEquates[list == kListData ? 0 : 1];
            bool found = false;
            for (auto &[n, a] : eq)
                if (n == pname) {
                    if (sym->address < a) a = sym->address;
                    found = true;
                }
            if (!found) eq.emplace_back(pname, sym->address);
        }
        asmPrintf("%s  equ     %lu\t;%s\n", nameOf(sym), static_cast<unsigned long>(sym->address), r->name);
        return;
    }
    if (absolute) {
        unsigned long a = sym->address;
        bool sfr = r && (r->flags & kRegionSfr);
        if (!(refCount(sym) == 0 && sfr)) asmPrintf("%s\tset\t%lu\n", nameOf(sym), a);
        if (!sfr && r && r->space == 1 && !linear) {
            bool bit = isBitType(sym->type);
            unsigned long size = bit ? 1 : sizeOf(sym);
            asmPrintf("\tDABS\t%d,%lu,%u\t;%s\n\n", r->space, bit ? a / 8 : a, static_cast<unsigned>(size), nameOf(sym));
        }
        sym->flags |= SF_LABEL_WRITTEN;
        return;
    }
    uint32_t size = sizeOf(sym);
    if (list == kListIdata && size > 255 && targetmodel().family == kQel12) alert_report_once(kMsgBigConst, size, 255u);
    sym->flags |= SF_LABEL_WRITTEN;
    asmPrintf("%s:\n", nameOf(sym));
    if (r && r->space == 2) {
        for (uint32_t i = 0; i < size; ++i) asmPrintf("\tdb 0h\n");
        asmPrintf("\n");
    } else if (isBitType(sym->type)) {
        asmPrintf("       ds      1\n\n");
    } else {
        asmPrintf("       ds      %u\n\n", size);
    }
}

// ---- pointer classes ----

namespace {

struct ClassRow {
    char letter;
    uint8_t size;
    uint32_t flags;
};
const ClassRow kClassRows[11] = {
    {0, 2, 0},          {'d', 2, 0x40000}, {'c', 1, 0x40000}, {'m', 2, 0x50003}, {'m', 2, 0x40001}, {'m', 2, 0x40002},
    {'0', 1, 0x1},      {'x', 1, 0x20001}, {'2', 1, 0x2},     {'y', 1, 0x20002}, {'C', 1, 0x20000},
};

// The memory space of the data-space region that holds a region (or of its
// outermost region).
int spaceOf(const MemoryRegion *r) {
    const MemoryRegion *data = regiontables().data;
    while (r->enclosing && r != data) r = r->enclosing;
    return r->space;
}

bool pointsToFunction(TypeNode *t) {
    t = typeUnqual(t);
    while (t && t->kind == TK_ARRAY) t = typeUnqual(t->inner);
    if (!t || t->kind != TK_POINTER) return false;
    return isFunctionType(t->inner);
}

}  // namespace

namespace {

// What the targets give the class: their flags and the largest of them (as
// far as the targets were looked at: a class that reaches everything stops
// the walk).
struct TargetsClass {
    uint32_t flags = 0;
    uint32_t largest = 0;
};

// A record without a symbol (a member within a target) is not one of the
// targets; a list names only targets.
template <bool kRecords, typename Targets, typename SymOf>
TargetsClass classOfTargets(const Targets &targets, SymOf symOf) {
    TargetsClass tc;
    TargetModel &m = targetmodel();
    uint32_t &flags = tc.flags;
    for (const auto &t : targets) {
        Symbol *s = symOf(t);
        if (kRecords && s == nullptr) continue;
        if (flags == 0x4fffff) break;
        if (isPlaceholder(s, "NULL")) {
            flags |= kPtrNullOnly;
            continue;
        }
        uint32_t size = sizeOf(s);
        if (size > tc.largest) tc.largest = size;
        const MemoryRegion *r = regionOf(s);
        if (isPlaceholder(s, "RAM") || !r) {
            flags |= kPtrBankPairs;
            continue;
        }
        if (r->space == 0) {
            flags |= kPtrCode;
            if ((s->flags & SF_ABSOLUTE) && hasInit(s)) flags |= kPtrAbsCode;
        } else if (r->space == 2) {
            flags |= kPtrEeprom;
        } else if (r == regiontables().null) {
            flags |= kPtrNullOnly;
        } else if ((r->flags & kRegionLinear) || (s->flags & 0x10000)) {
            flags |= kPtrBankPairs;
        } else if (spaceOf(r) == 0) {
            flags |= kPtrCode;
        } else if (spaceOf(r) == 2) {
            flags |= kPtrEeprom;
        } else if (spaceOf(r) == 1) {
            if (s->flags & SF_ABSOLUTE) {
                if (m.family != kQel12 || s->address < 256) {
                    int b = bankOfSymbol(s);
                    if (b >= 0 && b / 2 < 16) flags |= 1u << (b / 2);
                }
            } else if (r->bank == -1) {
                flags |= kPtrCommon;
            } else if (r->bank >= 0 && r->bank / 2 < 16) {
                flags |= 1u << (r->bank / 2);
            }
        }
    }
    return tc;
}

// The class from what the targets give, the pointer and the program.
PointerClass finishClass(Symbol *ptrSym, bool anywhere, const TargetsClass &tc, uint32_t largest) {
    PointerClass pc;
    pc.largest = std::max(largest, tc.largest);
    uint32_t flags = anywhere ? kPtrAnywhere : tc.flags;
    flags &= ~kPtrNullOnly;
    if (!flags) flags = kPtrNullOnly;
    pc.flags = flags;
    unsigned pairs = __builtin_popcount(flags & 0xffff);
    if (ptrSym && ((ptrSym->flags & SF_UNDEFINED) || isLibraryPointerObject(ptrSym))) pc.size = 2;
    else if (flags & kPtrCode) pc.size = (flags & 0x3ffff & ~kPtrCode) ? 2 : (stringTableFits() && !(flags & kPtrAbsCode)) ? 1 : 2;
    else if (targetmodel().family == kQel12) pc.size = 1;
    else if (pc.largest > 255) pc.size = 2;
    else if (pairs >= 2) pc.size = 2;
    else if (pairs == 1) pc.size = 1;
    else pc.size = gen.pointGraphCompleted ? 1 : 2;
    return pc;
}

bool reachesAnything(Symbol *ptrSym) { return ptrSym && gen.objRefTable.count(nameOf(ptrSym)); }

}  // namespace

PointerClass classifyPointer(Symbol *ptrSym, const std::vector<Symbol *> &targets, uint32_t largest) {
    const bool anywhere = reachesAnything(ptrSym);
    TargetsClass tc;
    if (!anywhere) tc = classOfTargets<false>(targets, [](Symbol *s) { return s; });
    return finishClass(ptrSym, anywhere, tc, largest);
}

uint32_t pointerSize(PointerInfo *info, TypeNode *pointerType) {
    if (!info) {
        if (pointerType && pointsToFunction(pointerType)) return 1;
        return gen.pointGraphCompleted ? 1 : 2;
    }
    Symbol *ps = ptrSymbolOf(info);
    if (ps && pointsToFunction(ps->type)) return 1;
    EntryFacts &f = entryfacts();
    if (f.ptrTargets || f.ptrLargest || f.ptrStore) {
        PointerClass pc = classifyPointer(ps, ptrTargetsOf(info), ptrLargestOf(info));
        ptrStoreOf(info, pc.flags, pc.largest);
        return pc.size;
    }
    // A pointer that may reach thousands of objects is asked about at every
    // statement: within a window where its targets stay as they are, what
    // they give is worked out once.
    const bool anywhere = reachesAnything(ps);
    TargetsClass tc;
    if (!anywhere) {
        TargetsMemo &memo = info->classMemo;
        if (targetsMemoHolds(memo, info)) {
            tc.flags = memo.flags;
            tc.largest = memo.largest;
        } else {
            tc = classOfTargets<true>(info->targets, [](const PointerInfo *t) { return t->sym; });
            if (pointerTargetsWindow() != 0) {
                targetsMemoTake(memo, info);
                memo.flags = tc.flags;
                memo.largest = tc.largest;
            }
        }
    }
    PointerClass pc = finishClass(ps, anywhere, tc, info->size);
    info->classFlags = pc.flags;
    info->size = pc.largest;
    return pc.size;
}

char classLetterOf(uint32_t flags, uint32_t size) {
    for (int i = 1; i <= 10; ++i)
        if (kClassRows[i].flags == flags && kClassRows[i].size == size) return kClassRows[i].letter;
    return 0;
}

char ptrClassLetter(PointerInfo *info) {
    if (!info) return 0;
    uint32_t size = pointerSize(info, nullptr);
    EntryFacts &f = entryfacts();
    uint32_t flags = info->classFlags;
    if (f.ptrStore) {
        // The flags live where the hooks keep them: classify once more to read them.
        Symbol *ps = ptrSymbolOf(info);
        if (!(ps && pointsToFunction(ps->type))) flags = classifyPointer(ps, ptrTargetsOf(info), ptrLargestOf(info)).flags;
    }
    return classLetterOf(flags, size);
}

// ---- template helpers ----

void pseudoRegText(ExprNode *node, unsigned reg, int offset) {
    int fb = entrystate().frameBank;
    Symbol *area = gen.curFunc ? autoAreaOf(gen.curFunc) : nullptr;
    // A frame whose bank the assembler chooses is selected by its own name.
    if (fb == kBankAssembler) selectFrameArea(area, fb);
    else bankSelect(node, fb);
    if (dry()) return;
    asmPrintf("%s", frameOperandText(area, static_cast<int>(reg) - 44 + offset, fb).c_str());
}

const char *bytePrefix(int i, int k) {
    switch (k) {
    case 1: return "(";
    case 2: return i == 1 ? "high(" : "low(";
    case 3:
    case 4:
        switch (i) {
        case 0: return "low(";
        case 1: return "high(";
        case 2: return "low highword(";
        case 3: return "high highword(";
        default: return "";
        }
    default: return "";
    }
}

const char *simpleRegName(unsigned reg) {
    if (reg >= 35) return "";
    const char *n = qeltarget::kRegisters[reg].name;
    return n ? n : "";
}

const char *sizeLetter(unsigned n) {
    static const char *const letters[] = {"v", "b", "w", "t", "l", ""};
    if (n > 5) {
        alert_report(kMsgSizeLetter, n);
        return "";
    }
    return letters[n];
}
