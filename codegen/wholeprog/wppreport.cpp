// The summaries of the whole-program phase: the frame-object listing and the
// stack reservation, then comment blocks on data sizes, auto spaces, pointer
// targets, critical paths, hardware-stack depths, the call graph and the
// address spaces; and the tables of the HTML information file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "asmwriter.h"
#include "callgraph.h"
#include "datadef.h"
#include "datalayout.h"
#include "funcemit.h"
#include "funcsyms.h"
#include "genmar.h"
#include "html.h"
#include "pointers.h"
#include "regions.h"
#include "regmodel.h"
#include "symtypes.h"
#include "wpp.h"

namespace {

const char *asmNameOf(const Symbol *s) { return s->asmName != nullptr ? s->asmName : (s->name ? s->name : ""); }
const char *regionNameOf(const MemoryRegion *r) { return r != nullptr && r->name != nullptr ? r->name : ""; }

bool isBitSym(const Symbol *s) { return s->type != nullptr && typeArith(s->type) == AC_BIT; }
bool isFunc(const Symbol *s) { return s->type != nullptr && typeUnqual(s->type)->kind == TK_FUNCTION; }
bool skipFunc(const Symbol *s) { return (s->locFlags & (LF_UNREACHED | LF_NO_CODE)) != 0; }

// Symbol flag of a function's frame symbol.

const char *kDashes = ";; ---------------------------------------------------------------------------------\n";

// The size a frame object occupies.
uint32_t frameObjectSize(Symbol *s) {
    if (s->owner != nullptr && funcParamSym(s->owner) == s) {
        return s->owner->argSize + s->owner->paramExtra;
    }
    if (s->owner != nullptr && funcAutoSym(s->owner) == s) {
        return s->owner->tempSize + s->owner->saveSize;
    }
    return typeSize(s->type);
}

int cmpAddressOrder(Symbol *a, Symbol *b) {
    if (a->region != b->region) {
        uint32_t la = a->region != nullptr ? a->region->low : 0;
        uint32_t lb = b->region != nullptr ? b->region->low : 0;
        if (la != lb) {
            return la > lb ? -1 : 1;
        }
        uint32_t sa = a->region != nullptr ? a->region->serial : 0;
        uint32_t sb = b->region != nullptr ? b->region->serial : 0;
        return sa > sb ? -1 : 1;
    }
    auto aa = static_cast<int16_t>(a->address);
    auto ab = static_cast<int16_t>(b->address);
    if (aa != ab) {
        return aa < ab ? -1 : 1;
    }
    bool qa = asmNameOf(a)[0] == '?';
    bool qb = asmNameOf(b)[0] == '?';
    if (qa != qb) {
        return qa ? -1 : 1;
    }
    uint32_t za = frameObjectSize(a);
    uint32_t zb = frameObjectSize(b);
    if (za != zb) {
        return za < zb ? -1 : 1;
    }
    return a->serial < b->serial ? -1 : (a->serial > b->serial ? 1 : 0);
}

void frameListing() {
    std::vector<Symbol *> list = wpp().frameList;
    std::stable_sort(list.begin(), list.end(), [](Symbol *a, Symbol *b) { return cmpAddressOrder(a, b) < 0; });
    PsectDesc *cur = nullptr;
    uint32_t pos = 0;
    uint32_t pending = 0;
    for (Symbol *s : list) {
        bool frameSym = (s->flags & SF_FRAME) != 0;
        bool inUse = (s->locFlags & LF_IN_USE) != 0;
        if (!inUse && !frameSym) {
            continue;
        }
        PsectDesc *ps = s->region != nullptr ? s->region->psects[RP_CSTACK] : nullptr;
        if (ps != cur) {
            emitSpace(pending);
            pending = 0;
            cur = ps;
            if (ps != nullptr) {
                selectPsect(nullptr, ps);
                flushPsect(false);
            }
            pos = 0;
        }
        if (s->address != pos) {
            uint32_t gap = s->address > pos ? s->address - pos : 0;
            if (s->address > pos) {
                emitSpace(gap);
            }
            pending = gap > pending ? 0 : pending - gap;
            pos = s->address;
        }
        emitGlobalDecl(s);
        if (isBitSym(s)) {
            asmPrintf("%s:\t; 1 bit \n", asmNameOf(s));
        } else {
            asmPrintf("%s:\t; %lu bytes @ 0x%lX\n", asmNameOf(s), static_cast<unsigned long>(frameObjectSize(s)),
                      static_cast<unsigned long>(s->address));
        }
        pending = std::max(pending, frameObjectSize(s));
    }
    emitSpace(pending);
}

void stackReservation() {
    MemoryRegion *st = regiontables().stack;
    if (st == nullptr || st->psects[RP_CSTACK] == nullptr || regionUsed(st) == 0) {
        return;
    }
    Symbol *m = symFind("_main");
    bool reentrantMain = m != nullptr && (m->locFlags & LF_REENTRANT);
    selectPsect(nullptr, st->psects[RP_CSTACK]);
    flushPsect(false);
    if (!reentrantMain) {
        asmPrintf("\tglobal\tstackbase\nstackbase:\n");
    }
    emitSpace(regionUsed(st));
    if (reentrantMain) {
        asmPrintf("\tglobal\tstacktop\nstacktop:\n");
    }
}

void pointerTargetsText(PointerInfo *info) {
    int n = 0;
    for (Symbol *t : pointerTargetSyms(info)) {
        if (n % 4 == 0) {
            asmPrintf("\n;;\t\t -> ");
        }
        if (isFunc(t)) {
            asmPrintf("%s(), ", asmNameOf(t));
        } else {
            asmPrintf("%s(%s[%ld]), ", asmNameOf(t), regionNameOf(t->region), static_cast<long>(typeSize(t->type)));
        }
        ++n;
    }
}

bool ownerReached(Symbol *s) {
    if (s->storage == 1 || s->storage == 2) {
        return s->owner != nullptr && (s->owner->locFlags & LF_UNREACHED) == 0;
    }
    return true;
}

void pointerList() {
    asmPrintf("\n;;\n;; Pointer list with targets:\n");
    for (PointerInfo *info : allPointerInfos()) {
        Symbol *s = pointerInfoSym(info);
        if (s == nullptr || !(typeIsPointer(s->type) || (s->flags & SF_FRAME)) || !ownerReached(s)) {
            continue;
        }
        asmPrintf(";; %s\t", asmNameOf(s));
        asmPrintf("%s ", typeText(s->type));
        asmPrintf("size(%lu)", static_cast<unsigned long>(pointerSize(info, s->type)));
        asmPrintf(" Largest target is %ld", static_cast<long>(info->size));
        pointerTargetsText(info);
        asmPrintf("\n;;\n");
    }
    asmPrintf("\n");
}

// ---- critical paths ----
size_t g_slotK = 0;
bool g_lineWritten = true;

void criticalPath(Symbol *f, int) {
    if (cgFirstNode) {
        if (!g_lineWritten) {
            asmPrintf(";;   None.\n");
        }
        const auto &spaces = wpp().autoSpaces;
        asmPrintf(";;\n;; Critical Paths under %s in %s\n;;\n", asmNameOf(f),
                  g_slotK < spaces.size() ? regionNameOf(spaces[g_slotK]) : "");
        g_lineWritten = false;
    }
    CallGraphNode *n = f->cgNode;
    if (n == nullptr || g_slotK >= n->frameSlots.size()) {
        return;
    }
    for (const CallEdge &e : n->out) {
        if (e.to->flags & CGN_POINTER) {
            continue;
        }
        Symbol *c = symForLevel(e.to->symbol, gen.curLevelMask);
        CallGraphNode *cn = c->cgNode;
        if (cn == nullptr || g_slotK >= cn->frameSlots.size()) {
            continue;
        }
        const FrameSlot &cs = cn->frameSlots[g_slotK];
        if (cs.end() != cs.offset && cs.end() == n->frameSlots[g_slotK].offset) {
            asmPrintf(";;   %s->%s\n", asmNameOf(f), asmNameOf(c));
            g_lineWritten = true;
        }
    }
}

// ---- hardware stack ----
void stackBelow(Symbol *f, uint32_t base, std::vector<Symbol *> &path) {
    f->ownPathNeed = 0;
    f->calleeStackNeed = base;
    path.push_back(f);
    if (f->cgNode != nullptr) {
        for (const CallEdge &e : f->cgNode->out) {
            if (e.label != CG_CALL || (e.to->flags & CGN_FUNCTION) == 0) {
                continue;
            }
            Symbol *c = symForLevel(e.to->symbol, gen.curLevelMask);
            if (skipFunc(c) || std::find(path.begin(), path.end(), c) != path.end()) {
                continue;
            }
            stackBelow(c, base, path);
            f->ownPathNeed = std::max(f->ownPathNeed, c->stackUse + c->ownPathNeed);
            if (c->stackUse + c->calleeStackNeed > base) {
                f->calleeStackNeed = std::max(f->calleeStackNeed, c->stackUse + c->calleeStackNeed);
            }
        }
    }
    path.pop_back();
}

void depthsBelow(Symbol *f, uint32_t depth, std::vector<Symbol *> &path) {
    f->stackDepth = depth;
    path.push_back(f);
    if (f->cgNode != nullptr) {
        for (const CallEdge &e : f->cgNode->out) {
            if (e.label != CG_CALL || (e.to->flags & CGN_FUNCTION) == 0) {
                continue;
            }
            Symbol *c = symForLevel(e.to->symbol, gen.curLevelMask);
            if (skipFunc(c) || std::find(path.begin(), path.end(), c) != path.end()) {
                continue;
            }
            depthsBelow(c, std::max(c->stackDepth, depth + c->stackUse), path);
        }
    }
    path.pop_back();
}

void hardwareStack() {
    uint32_t base = 0;
    std::vector<Symbol *> path;
    auto &levels = wpp().intLevels;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        IntLevel *l = *it;
        gen.curLevelMask = 1u << l->level;
        l->stackNeed = 0;
        l->stackDepth = 0;
        for (Symbol *f : l->functions) {
            stackBelow(f, base, path);
            l->stackNeed = std::max(l->stackNeed, f->stackUse + f->calleeStackNeed);
            l->stackDepth = std::max(l->stackDepth, f->stackUse + f->ownPathNeed);
        }
        base += l->stackNeed;
    }
    gen.curLevelMask = 1;
    Symbol *m = symFind("_main");
    if (m != nullptr && m->funcInfo != nullptr) {
        stackBelow(m, base, path);
        depthsBelow(m, m->stackUse, path);
        uint32_t b = m->stackUse + m->ownPathNeed;
        for (IntLevel *l : levels) {
            gen.curLevelMask = 1u << l->level;
            for (Symbol *f : l->functions) {
                depthsBelow(f, b + f->stackUse, path);
            }
            b += l->stackDepth;
        }
        gen.curLevelMask = 1;
        asmPrintf(";;\n;;Main: autosize = %ld, tempsize = %ld, incstack = %ld, save=%ld\n;;\n\n",
                  static_cast<long>(m->autoSize), static_cast<long>(m->tempSize), static_cast<long>(m->stackInc),
                  static_cast<long>(m->saveSize));
    }
}

// ---- call-graph tables ----
int g_maxDepth = -1;

void tableRow(Symbol *f, int) {
    if (cgFirstNode) {
        if (g_maxDepth != -1) {
            asmPrintf("%s;; Estimated maximum stack depth %d\n%s", kDashes, g_maxDepth, kDashes);
        }
        g_maxDepth = 0;
        asmPrintf("%s;; (Depth) Function   \t        Calls       Base Space   Used Autos Params    Refs\n", kDashes);
    }
    if (skipFunc(f)) {
        return;
    }
    asmPrintf("%s", kDashes);
    std::string text = ";; (" + std::to_string(f->stackDepth);
    g_maxDepth = std::max(g_maxDepth, static_cast<int>(f->stackDepth));
    const char *label = f->labelName != nullptr ? f->labelName : asmNameOf(f);
    if (std::strcmp(label, asmNameOf(f)) != 0) {
        text += std::string(") ") + asmNameOf(f) + "(" + label + ")";
    } else {
        text += std::string(") ") + asmNameOf(f);
    }
    asmPrintf("%s", text.c_str());
    if (text.size() < 58) {
        asmPrintf("%*s", static_cast<int>(58 - text.size()), "");
    }
    unsigned long autos = f->autoSize + f->tempSize + f->saveSize;
    unsigned long params = f->argSize + f->paramExtra;
    unsigned long refs = f->cgNode != nullptr ? f->cgNode->references : 0;
    asmPrintf("%4lu %5lu %6lu %7lu\n", autos + params, autos, params, refs);
    if (f->cgNode == nullptr) {
        return;
    }
    for (const FrameSlot &s : f->cgNode->frameSlots) {
        if (s.parameters + s.temporaries + s.autos == 0) {
            continue;
        }
        asmPrintf(";;%43s", "");
        asmPrintf("%4lu %-7.7s %4lu %5lu %6lu\n", static_cast<unsigned long>(s.offset), regionNameOf(s.region),
                  static_cast<unsigned long>(s.parameters + s.temporaries + s.autos),
                  static_cast<unsigned long>(s.temporaries + s.autos), static_cast<unsigned long>(s.parameters));
    }
    for (const CallEdge &e : f->cgNode->out) {
        Symbol *c = symForLevel(e.to->symbol, gen.curLevelMask);
        if ((e.to->flags & CGN_FUNCTION) == 0 || skipFunc(c)) {
            continue;
        }
        asmPrintf(e.label == CG_ARG ? ";;%36.36s (ARG)\n" : ";;%36.36s\n", asmNameOf(c));
    }
}

// The call tree repeats what lies below a function at every path that
// reaches it. Where functions and run-time routines take each other's
// results as arguments, a routine is reached along very many paths and the
// tree in full grows with their number (hundreds of megabytes of comment
// for a dozen functions). Up to kFullTreeLines lines a tree is written in
// full; a larger one lists what lies below a function at the first place
// that reaches it only, and marks its later places with "...".
constexpr uint64_t kFullTreeLines = 4096;

// Counts the lines the full tree below f writes (f's own line too) into
// `lines`, stopping once they pass `cap`.
void countTree(Symbol *f, uint64_t &lines, uint64_t cap) {
    CallGraphNode *n = f->cgNode;
    if (n == nullptr || (n->flags & CGN_VISITED) || lines > cap) {
        return;
    }
    ++lines;
    n->flags |= CGN_VISITED;
    for (const CallEdge &e : n->out) {
        Symbol *c = symForLevel(e.to->symbol, gen.curLevelMask);
        if (skipFunc(c)) {
            continue;
        }
        countTree(c, lines, cap);
        if (lines > cap) {
            break;
        }
    }
    n->flags &= static_cast<uint16_t>(~CGN_VISITED);
}

// `listed`: null for the full tree, else the functions whose callees the
// tree has listed already.
void printTree(Symbol *f, int depth, bool viaArg, std::unordered_set<const CallGraphNode *> *listed) {
    CallGraphNode *n = f->cgNode;
    if (n == nullptr || (n->flags & CGN_VISITED)) {
        return;
    }
    const char *label = f->labelName != nullptr ? f->labelName : asmNameOf(f);
    asmPrintf(";; %*s", depth * 2, "");
    if (std::strcmp(label, asmNameOf(f)) != 0) {
        asmPrintf("%s(%s)", asmNameOf(f), label);
    } else {
        asmPrintf("%s", asmNameOf(f));
    }
    asmPrintf(depth == 0 ? " (ROOT)" : viaArg ? " (ARG)" : "");
    if (listed != nullptr) {
        if (!listed->insert(n).second) {
            const bool calls = std::any_of(n->out.begin(), n->out.end(), [](const CallEdge &e) {
                return !skipFunc(symForLevel(e.to->symbol, gen.curLevelMask));
            });
            asmPrintf(calls ? " ...\n" : "\n");
            return;
        }
    }
    asmPrintf("\n");
    n->flags |= CGN_VISITED;
    for (const CallEdge &e : n->out) {
        Symbol *c = symForLevel(e.to->symbol, gen.curLevelMask);
        if (skipFunc(c)) {
            continue;
        }
        printTree(c, depth + 1, e.label == CG_ARG, listed);
    }
    n->flags &= static_cast<uint16_t>(~CGN_VISITED);
}

void graphRoot(Symbol *f, int) {
    if (!cgFirstNode) {
        return;
    }
    uint64_t lines = 0;
    countTree(f, lines, kFullTreeLines);
    std::unordered_set<const CallGraphNode *> listed;
    printTree(f, 0, false, lines > kFullTreeLines ? &listed : nullptr);
    asmPrintf(";;\n");
}

void addressSpaces() {
    asmPrintf("\n;; Address spaces:\n");
    asmPrintf(";;Name               Size   Autos  Total    Cost      Usage\n");
    for (MemoryRegion *r : regiontables().all) {
        uint32_t used = regionUsed(r);
        asmPrintf(";;%-15.15s %6lX  %5lX  %6lX    %4u      %5.1f%%\n", regionNameOf(r),
                  static_cast<unsigned long>(r->size), static_cast<unsigned long>(r->autos),
                  static_cast<unsigned long>(used), static_cast<unsigned>(r->number),
                  r->size != 0 ? 100.0 * used / r->size : 0.0);
    }
    asmPrintf("\n");
}

void htmlSymbolTables() {
    if (!gen.udfPage) {
        return;
    }
    html_heading(2, "C Symbol Information\n");
    html_table_open(6);
    for (const char *h : {"<b>Name</b>", "<b>Type</b>", "<b>Space</b>", "<b>Size</b>", "<b>File Name</b>",
                          "<b>Line number</b>"}) {
        html_table_cell(h);
    }
    DataLayout &d = datalayout();
    std::vector<Symbol *> syms = wpp().allFuncs;
    for (auto *list : {&d.idataObjects, &d.constObjects, &d.nvObjects, &d.bssObjects}) {
        syms.insert(syms.end(), list->begin(), list->end());
    }
    for (Symbol *s : syms) {
        html_table_cell("<code>%s</code>", html_escape(asmNameOf(s)).c_str());
        html_table_cell("<code>%s</code>", html_escape(typeText(s->type)).c_str());
        html_table_cell("%s", html_escape(regionNameOf(s->region)).c_str());
        html_table_cell("%lu", static_cast<unsigned long>(typeSize(s->type)));
        html_table_cell("%s", html_escape(s->srcFile != nullptr ? s->srcFile : "").c_str());
        html_table_cell("%u", static_cast<unsigned>(s->srcLine));
    }
    html_table_close();
    html_heading(2, "Pointer list with targets");
    html_table_open(4);
    for (const char *h : {"<b>Pointer Name</b>", "<b>Pointer Type</b>", "<b>Pointer Size</b>",
                          "<b>Largest Pointer Target</b>", "", "<b>-> Target Name</b>", "<b>Target Space</b>",
                          "<b>Target Size</b>"}) {
        html_table_cell(h);
    }
    for (PointerInfo *info : allPointerInfos()) {
        Symbol *s = pointerInfoSym(info);
        if (s == nullptr || !typeIsPointer(s->type) || !ownerReached(s)) {
            continue;
        }
        html_table_cell("%s", html_escape(asmNameOf(s)).c_str());
        html_table_cell("%s", html_escape(typeText(s->type)).c_str());
        html_table_cell("%lu", static_cast<unsigned long>(pointerSize(info, s->type)));
        html_table_cell("%ld", static_cast<long>(info->size));
        for (Symbol *t : pointerTargetSyms(info)) {
            html_table_cell("");
            html_table_cell("-&gt; %s", html_escape(asmNameOf(t)).c_str());
            html_table_cell("%s", html_escape(regionNameOf(t->region)).c_str());
            html_table_cell("%ld", static_cast<long>(typeSize(t->type)));
        }
    }
    html_table_close();
}

void htmlVarTable(const std::vector<Symbol *> &vars, bool autos) {
    std::vector<Symbol *> shown;
    for (Symbol *v : vars) {
        if (!autos || (v->flags & 0x400) == 0) {
            shown.push_back(v);
        }
    }
    if (shown.empty()) {
        html_printf("<br>\nNone");
        return;
    }
    html_table_open(4);
    for (const char *h : {"<b>Name</b>", "<b>Size</b>", "<b>Reg/space</b>", "<b>Type</b>"}) {
        html_table_cell(h);
    }
    for (Symbol *v : shown) {
        const char *cname = v->debugName != nullptr ? v->debugName : (v->name ? v->name : "");
        html_table_cell("<code>%s</code>", html_escape(*cname ? cname + 1 : cname).c_str());
        html_table_cell(autos ? "%lu " : "%lu", static_cast<unsigned long>(typeSize(v->type)));
        // A parameter that arrives in a register, or an auto kept in one,
        // shows the register; the others their place in memory.
        const bool inMemory = autos ? (v->locFlags & LF_IN_USE) != 0 : v->paramReg == 0;
        if (!inMemory) {
            unsigned reg = autos ? v->reg : v->paramReg;
            html_table_cell("%s", html_escape(reg != 0 ? regName(reg) : "").c_str());
        } else {
            html_table_cell("%d[%s] ", static_cast<int>(v->address), html_escape(regionNameOf(v->region)).c_str());
        }
        html_table_cell("%s", html_escape(typeText(v->type)).c_str());
    }
    html_table_close();
}

void htmlFuncInfo(Symbol *f, int) {
    if ((f->cgNode != nullptr && (f->cgNode->flags & CGN_FUNCTION) == 0) || f->funcInfo == nullptr) {
        return;
    }
    html_table_cell("<code>%s</code>", html_escape(asmNameOf(f)).c_str());
    html_table_cell("");
    html_heading(4, "Parameters");
    htmlVarTable(f->params, false);
    html_heading(4, "Auto variables");
    htmlVarTable(f->autos, true);
    html_heading(4, "Return value");
    TypeNode *ft = typeUnqual(f->type);
    TypeNode *rt = ft != nullptr ? ft->inner : nullptr;
    html_printf("type: %s\n", html_escape(typeText(rt)).c_str());
    html_printf("size: %ld\n", static_cast<long>(rt != nullptr ? typeSize(rt) : 0));
    html_heading(4, "Registers used");
    IntSet *used = f->usedRegs;
    bool any = false;
    if (used != nullptr) {
        set_iter_end(used);
        while (set_more(used)) {
            uintptr_t r = set_next(used);
            if (r >= 1 && r <= 43) {
                html_printf(any ? ", %s" : "%s", regName(r));
                any = true;
            }
        }
    }
    if (!any) {
        html_printf("None\n");
    }
}

// A library module's functions are called from other modules, whose
// figures count such a call as one level: the levels each function itself
// takes from the stack (its call and string-table level; its callees in
// this module and elsewhere are named by the FNCALL lines), for whoever
// sizes the stack of a whole program.
void libraryStackUse() {
    if (!gen.libraryModule) {
        return;
    }
    bool first = true;
    std::vector<const Symbol *> seen;
    for (Symbol *f : wpp().allFuncs) {
        if (f->funcInfo == nullptr || skipFunc(f) || std::find(seen.begin(), seen.end(), f) != seen.end()) {
            continue;
        }
        seen.push_back(f);
        if (first) {
            asmPrintf(";; Hardware stack use of the functions of this module:\n");
            first = false;
        }
        asmPrintf(";;   stack use %s %u\n", asmNameOf(f), static_cast<unsigned>(f->stackUse));
    }
}

}  // namespace

void emitSummaries() {
    WppState &w = wpp();
    DataLayout &d = datalayout();
    frameListing();
    stackReservation();
    asmPrintf(";;Data sizes: Strings %lu, constant %lu, data %lu, bss %lu, persistent %lu stack %lu\n",
              static_cast<unsigned long>(d.sizeStrings), static_cast<unsigned long>(d.sizeConst),
              static_cast<unsigned long>(d.idataTotal), static_cast<unsigned long>(d.bssTotal),
              static_cast<unsigned long>(d.nvTotal), static_cast<unsigned long>(w.summaryStack));
    htmlSymbolTables();
    asmPrintf(";;Auto spaces:   Size  Autos    Used\n");
    for (MemoryRegion *r : w.autoSpaces) {
        asmPrintf(";; %-13.13s%5lu  %5lu   %5lu\n", regionNameOf(r), static_cast<unsigned long>(r->size),
                  static_cast<unsigned long>(r->autos), static_cast<unsigned long>(regionUsed(r)));
    }
    pointerList();
    for (g_slotK = 0; g_slotK < w.autoSpaces.size(); ++g_slotK) {
        g_lineWritten = true;
        walkCallGraph(criticalPath, 12, CG_CALL);
        if (!g_lineWritten) {
            asmPrintf(";;   None.\n");
        }
    }
    asmPrintf("\n");
    hardwareStack();
    asmPrintf(";;\n;;Call Graph Tables:\n;;\n");
    walkCallGraph(tableRow, 12, CG_CALL);
    asmPrintf("%s;; Estimated maximum stack depth %d\n%s", kDashes, g_maxDepth, kDashes);
    libraryStackUse();
    asmPrintf("\n;; Call Graph Graphs:\n");
    walkCallGraph(graphRoot, 12, CG_CALL);
    addressSpaces();
}

void emitFunctionInfoHtml() {
    if (!gen.udfPage) {
        return;
    }
    html_heading(2, "Function Information");
    html_set_class("funcinfo");
    html_table_open(2);
    walkCallGraph(htmlFuncInfo, 14, CG_CALL);
    html_table_close();
    html_clear_class();
}
