// The compiled stack: every function that is not reentrant keeps its
// parameters, temporaries and autos in a frame at a fixed address. A frame
// starts above the frames of everything the function calls, of everything
// its argument evaluation may call, of its parameter-sharing partners and of
// the interrupt levels placed before it, so functions that can be active at
// the same time never share a byte, and all others may.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "alert.h"
#include "callgraph.h"
#include "check.h"
#include "datalayout.h"
#include "funcentry.h"
#include "funcsyms.h"
#include "genmar.h"
#include "pointers.h"
#include "regions.h"
#include "symtypes.h"
#include "wpp.h"

namespace {

bool keepsLevelFrame(const Symbol *f) { return gen.curLevelMask == 1 && wpp().placedAtLevel.count(f) != 0; }

const char *asmNameOf(const Symbol *s) { return s->asmName != nullptr ? s->asmName : (s->name ? s->name : ""); }


bool isReentrant(const Symbol *f) { return (f->locFlags & LF_REENTRANT) != 0; }
bool noCode(const Symbol *f) { return (f->locFlags & LF_NO_CODE) != 0; }

std::vector<FrameSlot> &slotsOf(Symbol *f) {
    CallGraphNode *n = callGraphNode(f);
    const std::vector<MemoryRegion *> &spaces = wpp().autoSpaces;
    if (n->frameSlots.size() != spaces.size()) {
        n->frameSlots.assign(spaces.size(), FrameSlot{});
        for (size_t i = 0; i < spaces.size(); ++i) {
            n->frameSlots[i].region = spaces[i];
        }
    }
    return n->frameSlots;
}

int slotIndexOf(Symbol *f, MemoryRegion *r) {
    std::vector<FrameSlot> &slots = slotsOf(f);
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].region == r) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The direct callees of f over call edges (level copies), pointer nodes and
// f itself left out.
std::vector<Symbol *> directCallees(Symbol *f) {
    std::vector<Symbol *> out;
    for (const CallEdge &e : callGraphNode(f)->out) {
        if (e.label != CG_CALL || (e.to->flags & CGN_POINTER)) {
            continue;
        }
        Symbol *c = symForLevel(e.to->symbol, gen.curLevelMask);
        if (c != f) {
            out.push_back(c);
        }
    }
    return out;
}

MemoryRegion *findFrameRegion(Symbol *f, uint32_t size, TypeNode *type, MemoryRegion *pref) {
    bool wantBit = false;
    if (type != nullptr) {
        wantBit = isBitType(type);
        size = wantBit ? 1 : typeSize(type);
    }
    std::vector<FrameSlot> &slots = slotsOf(f);
    bool skipping = pref != nullptr && slotIndexOf(f, pref) >= 0;
    for (FrameSlot &s : slots) {
        if (skipping) {
            if (s.region != pref) {
                continue;
            }
            skipping = false;
        }
        MemoryRegion *r = s.region;
        bool bitRegion = (r->flags & RF_BIT) != 0;
        if (bitRegion != wantBit) {
            continue;
        }
        uint64_t need = uint64_t(s.end()) + regionUsed(r) + size;
        if (r->size != 0 && need > r->size) {
            continue;
        }
        if (!regionHasRoom(r->enclosing, size)) {
            continue;
        }
        return r;
    }
    return nullptr;
}

void moveToRegion(Symbol *s, MemoryRegion *r, Symbol *func) {
    if (s == nullptr) {
        return;
    }
    if (s->region != r) {
        s->region = r;
        queueForAlloc(func != nullptr ? func : s);
    }
}

// ---- the three walks ----

void resetFrameSlots(Symbol *f, int) {
    if (!keepsLevelFrame(f)) {
        for (FrameSlot &s : slotsOf(f)) {
            s.offset = s.temporaries = s.parameters = s.autos = 0;
        }
    }
    uint32_t refs = 0;
    for (auto *list : {&f->params, &f->autos}) {
        for (Symbol *v : *list) {
            refs += v->useCount;
        }
    }
    callGraphNode(f)->references = refs;
    f->locFlags &= ~(keepsLevelFrame(f) ? LF_HW_STACK : LF_FRAME_PLACED | LF_HW_STACK);
    f->calleeStackNeed = wpp().levelStackTotal;
}

constexpr unsigned kMsgOwnGroupCall = 3526;

const char *sourceNameOf(const Symbol *s) {
    const char *n = s->name != nullptr ? s->name : asmNameOf(s);
    return n[0] == '_' ? n + 1 : n;
}

// The functions one pointer may reach (and those of every pointer sharing
// a target with it) share one parameter area and lie at one place in the
// compiled stack. One of them that calls another, however deep, would have
// its parameters, its autos and (returning through the jump table) its
// return index overwritten by that call: the compiler warns (the program
// is right only when the outer function reads none of them after the call).
void checkOwnGroupCall(Symbol *f) {
    if (!(f->locFlags & LF_ADDRESS_TAKEN) || isReentrant(f)) return;
    Symbol *called = nullptr;
    for (Symbol *m : f->paramGroup) {
        if (m != f && !(m->locFlags & LF_UNREACHED) && callGraphReaches(f, m)) {
            called = m;
            break;
        }
    }
    if (called == nullptr) return;
    const char *pointer = nullptr;
    for (PointerInfo *info : allPointerInfos()) {
        std::vector<Symbol *> targets = pointerTargetSyms(info);
        bool hasF = std::find(targets.begin(), targets.end(), f) != targets.end();
        bool hasCalled = std::find(targets.begin(), targets.end(), called) != targets.end();
        if (hasF && (hasCalled || pointer == nullptr)) pointer = pointerInfoName(info);
        if (hasF && hasCalled) break;
    }
    // A table of pointers is named as the program names it, not by the
    // record of the element called.
    std::string pointerName = pointer != nullptr ? pointer : "?";
    if (size_t cut = pointerName.find("$called"); cut != std::string::npos) pointerName.resize(cut);
    SourceAtDeclaration at(f->srcFile, f->srcLine);
    alert_report_once(kMsgOwnGroupCall, sourceNameOf(f), pointerName.c_str(), sourceNameOf(called),
                      sourceNameOf(f));
}

void computeStackFigures(Symbol *f, int) {
    f->calleeStackNeed = wpp().levelStackTotal;
    f->stackBase = wpp().levelStackTotal;
    CallGraphNode *n = callGraphNode(f);
    for (const CallEdge &e : n->out) {
        if (e.label != CG_CALL || (e.to->flags & CGN_POINTER)) {
            continue;
        }
        Symbol *c = symForLevel(e.to->symbol, gen.curLevelMask);
        if (c->locFlags & (LF_UNREACHED | LF_NO_CODE)) {
            continue;
        }
        n->references += callGraphNode(c)->references;
        f->calleeStackNeed = std::max(f->calleeStackNeed, c->stackUse + c->calleeStackNeed);
    }
    checkHwStack(f);
    checkOwnGroupCall(f);
    HwStackMarks marks = hwStackMarks(f);
    noteHwStackLevels(f, directCallees(f));
    f->stackInc = marks.ownLevels;
    f->stackIncExtra = marks.jumpReturnLevel;
    f->stackUse = f->stackInc + f->stackIncExtra + (isReentrant(f) ? f->fpExtra : 0);
}

void markFrameVariables(Symbol *f) {
    for (Symbol *a : f->autos) {
        if (a->useCount != 0) {
            a->locFlags |= LF_IN_USE;
        }
    }
}

// The base of each of f's frame slots over its callees and the interrupt
// levels placed before it only.
std::vector<uint32_t> calleeBase(Symbol *f) {
    std::vector<FrameSlot> &slots = slotsOf(f);
    std::vector<uint32_t> base(slots.size(), 0);
    for (size_t i = 0; i < slots.size() && i < wpp().levelFrameEnds.size(); ++i) {
        base[i] = wpp().levelFrameEnds[i].end();
    }
    for (Symbol *c : directCallees(f)) {
        const std::vector<FrameSlot> &other = slotsOf(c);
        for (size_t i = 0; i < base.size(); ++i) {
            base[i] = std::max(base[i], other[i].end());
        }
    }
    return base;
}

// A call in the arguments of another (g(x, f(y))) runs while some of the
// other's parameters are already set: the parameters of either stay clear
// of the other's whole frame, but their temporaries and autos are never
// alive together. computeFrameBase raised every slot of f above its
// partners; the slots that hold no parameters of f nor of a placed partner
// go back down to f's callees (a float routine's locals can then share the
// room of the routine a call in its arguments used).
void lowerUnsharedSlots(Symbol *f, const std::vector<uint32_t> &own) {
    std::vector<FrameSlot> &slots = slotsOf(f);
    std::vector<bool> keep(slots.size(), false);
    for (size_t i = 0; i < slots.size(); ++i) {
        keep[i] = slots[i].parameters != 0;
    }
    for (Symbol *m : f->paramGroup) {
        if (m != f && !(m->locFlags & LF_UNREACHED)) {
            return;  // parameters shared through a pointer: left as they are
        }
    }
    CallGraphNode *n = callGraphNode(f);
    set_iter_end(n->argSet);
    while (set_more(n->argSet)) {
        auto *partner = reinterpret_cast<Symbol *>(set_next(n->argSet));
        if (partner == f || (partner->locFlags & LF_FRAME_PLACED) == 0) {
            continue;
        }
        const std::vector<FrameSlot> &ps = slotsOf(partner);
        for (size_t i = 0; i < slots.size() && i < ps.size(); ++i) {
            if (ps[i].parameters != 0) {
                keep[i] = true;
            }
        }
    }
    for (size_t i = 0; i < slots.size() && i < own.size(); ++i) {
        if (!keep[i]) {
            slots[i].offset = own[i];
        }
    }
}

// A frame starts above the end of every callee's and every partner's frame
// in the same memory space. The callees and partners are gone through once,
// each raising the base of every space: a function called through a pointer
// shares its parameters with every other target of that pointer, so going
// through the partners once per space made the layout grow with the square
// of their number.
void computeFrameBase(Symbol *f) {
    std::vector<FrameSlot> &slots = slotsOf(f);
    if (slots.empty()) {
        return;
    }
    std::vector<uint32_t> base(slots.size(), 0);
    for (size_t i = 0; i < slots.size() && i < wpp().levelFrameEnds.size(); ++i) {
        base[i] = wpp().levelFrameEnds[i].end();
    }
    auto raise = [&base](const std::vector<FrameSlot> &other) {
        for (size_t i = 0; i < base.size(); ++i) {
            base[i] = std::max(base[i], other[i].end());
        }
    };
    for (Symbol *c : directCallees(f)) {
        raise(slotsOf(c));
    }
    CallGraphNode *n = callGraphNode(f);
    set_iter_end(n->argSet);
    while (set_more(n->argSet)) {
        auto *partner = reinterpret_cast<Symbol *>(set_next(n->argSet));
        if (partner == f) {
            continue;
        }
        if ((partner->locFlags & LF_FRAME_PLACED) == 0) {
            // Calls in each other's arguments (a(x, b(y)) and b(z, a(w)) in
            // two statements) cannot both be placed first: the frames need
            // only be apart, so the one placed later goes above this one.
            CallGraphNode *pn = partner->cgNode;
            if (pn == nullptr) {
                set_iter_end(n->argSet);
                alert_report(3506, asmNameOf(f), asmNameOf(partner));
                program_exit(1);
            }
            set_add(pn->argSet, reinterpret_cast<uintptr_t>(f));
            continue;
        }
        raise(slotsOf(partner));
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].offset = base[i];
    }
}

int cmpAutoPriority(Symbol *a, Symbol *b);

void allocFrame(Symbol *f, int) {
    if (keepsLevelFrame(f)) return;
    if (gen.curLevelMask != 1) wpp().placedAtLevel.insert(f);
    f->locFlags |= LF_FRAME_PLACED;
    f->levelMask |= static_cast<uint16_t>(gen.curLevelMask);
    if (f->funcInfo != nullptr) {
        markFrameVariables(f);
    }
    if (isReentrant(f) || noCode(f)) {
        return;
    }
    computeFrameBase(f);
    std::vector<FrameSlot> &slots = slotsOf(f);

    // Parameter area.
    uint32_t paramSize = f->argSize + f->paramExtra;
    if (paramSize != 0) {
        for (Symbol *m : f->paramGroup) {
            if (m == f || (m->locFlags & LF_UNREACHED)) {
                continue;
            }
            if (m->locFlags & LF_FRAME_PLACED) {
                f->region = m->region;
            } else {
                computeFrameBase(m);
            }
            f->paramExtra = std::max(f->paramExtra, m->paramExtra);
            std::vector<FrameSlot> &ms = slotsOf(m);
            for (size_t i = 0; i < slots.size(); ++i) {
                slots[i].offset = std::max(slots[i].offset, ms[i].offset);
            }
        }
        paramSize = f->argSize + f->paramExtra;
        // The shared area is as large as the largest member asks (a call
        // lowered while the pointer arguments were wider leaves one member
        // more argument bytes): each member's temporaries lie above it, and
        // its callers above them.
        for (Symbol *m : f->paramGroup) {
            if (m != f && (m->locFlags & LF_UNREACHED) == 0) paramSize = std::max(paramSize, m->argSize + m->paramExtra);
        }
        MemoryRegion *r = findFrameRegion(f, paramSize, nullptr, f->region);
        if (r == nullptr) {
            SourceAtDeclaration at(f->srcFile, f->srcLine);
            alert_report(1359, asmNameOf(f));
        } else {
            if (r != f->region) {
                int old = f->region != nullptr ? slotIndexOf(f, f->region) : -1;
                if (old >= 0) {
                    slots[static_cast<size_t>(old)].parameters = 0;
                }
                queueForAlloc(f);
            }
            f->region = r;
            FrameSlot &s = slots[static_cast<size_t>(slotIndexOf(f, r))];
            s.parameters = paramSize;
            f->address = s.offset;
            if (Symbol *p = funcParamSym(f); p != nullptr) {
                p->region = r;
                p->address = s.offset;
            }
            relayoutParams(f);
            for (Symbol *m : f->paramGroup) {
                if (m == f || (m->locFlags & LF_FRAME_PLACED) == 0) {
                    continue;
                }
                if (m->region != r) {
                    int old = m->region != nullptr ? slotIndexOf(m, m->region) : -1;
                    if (old >= 0) {
                        slotsOf(m)[static_cast<size_t>(old)].parameters = 0;
                    }
                    queueForAlloc(m);
                }
                m->region = r;
                FrameSlot &ms = slotsOf(m)[static_cast<size_t>(slotIndexOf(m, r))];
                ms.offset = s.offset;
                ms.parameters = paramSize;
                m->address = s.offset;
                if (Symbol *p = funcParamSym(m); p != nullptr) {
                    p->region = r;
                    p->address = s.offset;
                }
                relayoutParams(m);
            }
        }
    }

    lowerUnsharedSlots(f, calleeBase(f));

    // Temporaries and save area.
    uint32_t tempSize = f->tempSize + f->saveSize;
    Symbol *autoSym = funcAutoSym(f);
    MemoryRegion *pref = wpp().passCount > 5 && autoSym != nullptr ? autoSym->region : nullptr;
    MemoryRegion *tr = findFrameRegion(f, tempSize, nullptr, pref);
    if (tr == nullptr) {
        SourceAtDeclaration at(f->srcFile, f->srcLine);
        alert_report(1358, asmNameOf(f), tempSize);
    } else {
        FrameSlot &s = slots[static_cast<size_t>(slotIndexOf(f, tr))];
        s.temporaries = tempSize;
        if (autoSym != nullptr) {
            moveToRegion(autoSym, tr, f);
            autoSym->address = s.offset + s.parameters;
        }
    }

    // Autos, and parameters that arrive in a register and need a home.
    std::vector<Symbol *> cands;
    for (Symbol *a : f->autos) {
        if (a->locFlags & LF_IN_USE) {
            cands.push_back(a);
        }
    }
    for (Symbol *p : f->params) {
        // A parameter passed in memory already lives in the parameter area.
        if ((p->flags & SF_MEM_PARAM) == 0 && p->useCount != 0 && (p->locFlags & LF_IN_USE)) {
            cands.push_back(p);
        }
    }
    std::sort(cands.begin(), cands.end(), [](Symbol *a, Symbol *b) { return cmpAutoPriority(a, b) < 0; });
    uint32_t total = 0;
    for (Symbol *c : cands) {
        if (!isBitType(c->type)) {
            total += typeSize(c->type);
        }
    }
    MemoryRegion *commonPref = wpp().passCount > 5 && !cands.empty() ? cands.back()->region : nullptr;
    MemoryRegion *common = cands.empty() ? nullptr : findFrameRegion(f, total, nullptr, commonPref);
    for (Symbol *c : cands) {
        MemoryRegion *p = (!isBitType(c->type) && common != nullptr) ? common : c->region;
        MemoryRegion *r = findFrameRegion(f, 0, c->type, p);
        if (r == nullptr) {
            SourceAtDeclaration at(c->srcFile, c->srcLine);
            alert_report(1360, asmNameOf(c));
            continue;
        }
        if (r != c->region) {
            c->region = r;
            queueForAlloc(c);
        }
        FrameSlot &s = slots[static_cast<size_t>(slotIndexOf(f, r))];
        c->address = s.end();
        s.autos += isBitType(c->type) ? 1 : typeSize(c->type);
    }
}

TypeNode *elementType(TypeNode *t) {
    while (t != nullptr && typeUnqual(t)->kind == TK_ARRAY) {
        t = typeInner(typeUnqual(t));
    }
    return t;
}

uint64_t density(Symbol *s) {
    uint32_t size = typeSize(s->type);
    if ((s->flags & 0x80) || size == 0) {
        return 0;
    }
    uint64_t d = uint64_t(s->useCount) * typeSize(elementType(s->type));
    if (typeQualBits(s->type) & 0x8) {
        d *= 5;
    }
    if (s->locFlags & LF_INT_ACCESS) {
        d *= 5;
    }
    auto &nc = datalayout().nvObjects;
    if (std::find(nc.begin(), nc.end(), s) == nc.end()) {
        d += 5;
    }
    return (d << 8) / size;
}

int cmpAutoPriority(Symbol *a, Symbol *b) {
    uint64_t da = density(a);
    uint64_t db = density(b);
    if (da != db) {
        return da < db ? -1 : 1;
    }
    return a->serial < b->serial ? -1 : (a->serial > b->serial ? 1 : 0);
}

void raiseAutos(Symbol *f) {
    for (FrameSlot &s : slotsOf(f)) {
        s.region->autos = std::max(s.region->autos, s.end());
    }
}

void layoutFrom(Symbol *root) {
    walkFromRoot(root, resetFrameSlots, 0, 22, CG_CALL);
    walkFromRoot(root, computeStackFigures, 0, 22, CG_CALL);
    walkFromRoot(root, allocFrame, 0, 20, 0);
    raiseAutos(root);
}

}  // namespace

bool regionHasRoom(MemoryRegion *region, uint32_t bytes) {
    for (MemoryRegion *r = region; r != nullptr; r = r->enclosing) {
        if (r->size != 0 && uint64_t(regionUsed(r)) + bytes > r->size) {
            return false;
        }
    }
    return true;
}

void clearFrameBase() { wpp().levelFrameEnds.clear(); }

void allocCompiledStacks() {
    wpp().levelStackTotal = 0;
    resetHwStackLevels();
    wpp().levelFrameEnds.clear();
    wpp().placedAtLevel.clear();
    auto &levels = wpp().intLevels;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        IntLevel *l = *it;
        gen.curLevelMask = 1u << l->level;
        uint32_t need = 0;
        for (Symbol *f : l->functions) {
            layoutFrom(f);
            wpp().levelFrameEnds = slotsOf(f);
            if (f->calleeStackNeed > need) {
                need = f->calleeStackNeed + f->stackUse;
            }
        }
        l->stackNeed = need;
        wpp().levelStackTotal += need;
    }
    gen.curLevelMask = 1;
    // Main-line roots share the base: none is active while another runs.
    uint32_t mainNeed = 0;
    for (Symbol *root : mainLineRoots()) {
        if (root != nullptr) {
            layoutFrom(root);
            mainNeed = std::max(mainNeed, root->calleeStackNeed + root->stackUse);
        }
    }
    wpp().stackSize = wpp().levelStackTotal + mainNeed;
}
