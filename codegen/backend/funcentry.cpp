#include "funcentry.h"

#include <algorithm>

#include "alert.h"
#include "asmhead.h"
#include "asmwriter.h"
#include "banktrack.h"
#include "datadef.h"
#include "exprnode.h"
#include "format.h"
#include "funcsyms.h"
#include "genmar.h"
#include "regions.h"
#include "regmodel.h"
#include "symtypes.h"
#include "targetmem.h"
#include "targetnames.h"

namespace {

constexpr unsigned kMsgRestartStack = 1393;
constexpr unsigned kMsgKeptStack = 3525;
constexpr unsigned kMsgQel12Interrupt = 691;
constexpr unsigned kMsgSecondInterrupt = 1375;
constexpr unsigned kMsgFallThroughPclath = 3595;


bool dry() { return gen.dryRun || asmwriter().dryRun; }

void out(std::string_view text) {
    if (dry()) return;
    flushPsect(false);
    asmDirect(text);
}

const char *nameOf(const Symbol *s) { return s && s->asmName ? s->asmName : s && s->name ? s->name : ""; }

int family() { return targetmodel().family; }



int regionBank(const Symbol *s) {
    return s && s->region ? s->region->bank : kBankAssembler;
}

RegisterSet *usedRegsOf(Symbol *fn) {
    EntryFacts &f = entryfacts();
    return f.usedRegs ? f.usedRegs(fn) : nullptr;
}

// True when the set holds the register or a part of it (a register of
// which it is a part).
bool meetsReg(RegisterSet *regs, unsigned reg) {
    if (!regs) return false;
    uint32_t mask = qeltarget::reg_mask(reg);
    bool found = false;
    set_iter_end(regs);
    while (set_more(regs)) {
        uintptr_t r = set_next(regs);
        if (r < 35 && (qeltarget::reg_mask(static_cast<unsigned>(r)) & mask)) found = true;
    }
    return found;
}

bool meetsFsr0(RegisterSet *regs) { return meetsReg(regs, kRegFsr0); }

bool usesFsr0(Symbol *fn) { return meetsFsr0(usedRegsOf(fn)); }

// The interrupt function's entry saves btemp+1 and its return restores
// it: a rule of its own code that works in it, or a call at its level,
// would change the byte under the code it interrupted. Qel14E's shadow
// registers do not hold it either.
bool savesBtemp1(Symbol *fn) {
    return entrystate().levelCallMade || meetsReg(usedRegsOf(fn), kRegBtemp1);
}

uint32_t frameBytes(const Symbol *fn) {
    EntryFacts &f = entryfacts();
    return f.frameBytes ? f.frameBytes(fn) : 0;
}

int wArgOffset(const Symbol *fn) {
    EntryFacts &f = entryfacts();
    return f.wArgOffset ? f.wArgOffset(fn) : 0;
}

PsectSubject subjectOf(Symbol *fn) {
    PsectSubject s;
    s.asmName = nameOf(fn);
    s.interruptFunc = isInterruptFunc(fn);
    s.absolute = (fn->flags & SF_ABSOLUTE) != 0;
    s.restartMark = (fn->flags & SF_RESTART) != 0;
    s.calledThroughPointer = (fn->locFlags & LF_ADDRESS_TAKEN) != 0;
    s.entryFallsThrough = interruptFallsThrough(fn);
    return s;
}

void textPsectPending() { selectPsect(nullptr, &psectTable[kRowText]); }

}  // namespace

bool isInterruptFunc(const Symbol *fn) {
    for (const TypeNode *t = fn ? fn->type : nullptr; t && t->kind == TK_QUALIFIER; t = t->inner)
        if (t->qualifiers & 0x10) return true;
    return false;
}

EntryState &entrystate() {
    static EntryState s;
    return s;
}

void entrystate_reset() { entrystate() = EntryState{}; }

void forgetAbsPsectEquates() {
    entrystate().absPsectEquates[0].clear();
    entrystate().absPsectEquates[1].clear();
}

HwStackMarks hwStackMarks(const Symbol *fn) {
    auto it = entrystate().marks.find(fn);
    return it == entrystate().marks.end() ? HwStackMarks{} : it->second;
}

int savedContextBytes(const Symbol *fn) {
    auto it = entrystate().savedContext.find(fn);
    return it == entrystate().savedContext.end() ? 0 : it->second;
}

// ---- function entry ----

void emitFuncEntry(Symbol *fn) {
    EntryState &st = entrystate();
    EntryFacts &f = entryfacts();
    TargetModel &m = targetmodel();
    const char *name = nameOf(fn);
    bool interrupt = isInterruptFunc(fn);
    bool restart = (fn->flags & SF_RESTART) != 0;
    long required = f.levelsRequired ? f.levelsRequired(fn) : 0;
    long depth = f.stackDepth ? f.stackDepth(fn) : 0;
    // The depth counts the function's own level already: what is left free
    // is what its callees leave below it, not what its whole call needs.
    long below = f.levelsBelow ? f.levelsBelow(fn) : 0;

    // The main line shares the stack with what an interrupt takes on top of
    // it. With jump-table returns allowed the calls that would go deeper
    // return through their tables instead and the chip's levels suffice,
    // unless a function that another module calls had to keep its level.
    if (restart && !dry()) {
        long needed = required + static_cast<long>(st.interruptLevels);
        if (needed > static_cast<long>(m.hwStackDepth)) {
            if (!m.stackJumpReturns) alert_report_once(kMsgRestartStack, static_cast<unsigned>(needed));
            else if (st.keptTooDeep) alert_report_once(kMsgKeptStack, static_cast<unsigned>(needed));
        }
    }
    long d = static_cast<long>(m.hwStackDepth) - depth - below;
    if (d == 0 && (fn->locFlags & LF_STRING_LEVEL)) {
        asmPrintf(";; using string table level\n");
        d = 1;
    }
    if (d < 0) {
        asmPrintf(";; hardware stack exceeded\n");
        d = 0;
    }
    asmPrintf("\topt\tstack %d\n", static_cast<int>(d));

    st.frameBank = regionBank(autoAreaOf(fn));
    st.contextSaveBytes = 0;

    if ((fn->flags & SF_ABSOLUTE) && !interrupt)
        asmPrintf("\tglobal %s_absaddr\n\t%s_absaddr equ 0x%X\n", name, name, fn->address);
    if (restart) bankSetEntry(fn, 0x17f, 0);
    if ((fn->locFlags & LF_ADDRESS_TAKEN) && !dry()) {
        st.haveFpFuncs = true;
        auto at = std::lower_bound(st.fpFuncs.begin(), st.fpFuncs.end(), fn,
                                   [](const Symbol *a, const Symbol *b) { return a->serial < b->serial; });
        if (at == st.fpFuncs.end() || *at != fn) st.fpFuncs.insert(at, fn);
    }

    RegisterSet *regs = usedRegsOf(fn);
    if (regs && regmodel().usableRegs) set_intersect(regs, regmodel().usableRegs);
    RegisterSet *none = regs ? nullptr : regset_new();
    asmPrintf("; Regs used in %s: %s\n", name, regSetText(regs ? regs : none));
    if (none) set_free(none);

    if (interrupt) {
        if (m.family == kQel12) alert_report_once(kMsgQel12Interrupt);
        bankForget(kBankBitsAll);
        if (st.lastInterruptFunc && st.lastInterruptFunc != fn)
            alert_report_once(kMsgSecondInterrupt, name, nameOf(st.lastInterruptFunc));
        st.lastInterruptFunc = fn;
        if (meetsFsr0(regs)) set_add(regs, kRegWreg);
        selectPsect(nullptr, &psectTable[kRowIntEntry]);
        flushPsect(false);
        if (m.family == kQel14 && !dry()) asmDirect("global interrupt_function\ninterrupt_function:\n");
        if (m.family == kQel14E) {
            asmPrintf("\tpagesel\t$\n");
            if (savesBtemp1(fn)) saveContextReg(kRegBtemp1, fn);
        } else {
            bool through = interruptFallsThrough(fn);
            saveContextReg(kRegWreg, fn);
            saveContextReg(kRegStatus, fn);
            if (meetsFsr0(regs)) saveContextReg(kRegFsr0, fn);
            // The frame was laid out with PCLATH's byte: it keeps its place
            // (and the offsets of what follows) when nothing needs saving.
            if (through) ++st.contextSaveBytes;
            else saveContextReg(kRegPclath, fn);
            if (savesBtemp1(fn)) saveContextReg(kRegBtemp1, fn);
            if (!through) {
                asmPrintf("\tljmp\t%s\n", name);
                textPsectPending();
                flushPsect(false);
            }
        }
    } else {
        if ((fn->locFlags & LF_ARG_IN_W) && !(fn->locFlags & LF_ADDRESS_TAKEN)) {
            Symbol *p = paramAreaOf(fn);
            int b = regionBank(p);
            selectFrameArea(p, b);
            asmPrintf("\tmovwf\t%s\n", frameOperandText(p, wArgOffset(fn), b).c_str());
        }
        if (!dry() && m.family == kQel12 && (fn->locFlags & 0x28000100) == LF_ENTRY_STUB && !restart) {
            PsectSubject s = subjectOf(fn);
            selectPsect(&s, &psectTable[kRowJmpTab]);
            flushPsect(false);
            asmDirect(fmt("\tglobal\tentry_%s\nentry_%s:\n\tljmp\t%s\n\n", name, name, name));
            textPsectPending();
            flushPsect(false);
        }
    }
    st.savedContext[fn] = st.contextSaveBytes;
    // The saved registers lie after the temporaries in the auto area: the
    // compiled stack gives them room there.
    fn->saveSize = static_cast<uint32_t>(st.contextSaveBytes);
    if (!(interrupt && (m.family == kQel14E || interruptFallsThrough(fn)))) textPsectPending();
}

bool interruptFallsThrough(const Symbol *fn) {
    if (targetmodel().family != kQel14 || !isInterruptFunc(fn)) return false;
    const auto &seen = entrystate().bodyNeedsPclath;
    auto it = seen.find(fn);
    return it != seen.end() && !it->second;
}

void watchInterruptBody(Symbol *fn, bool on) {
    if (targetmodel().family != kQel14 || !isInterruptFunc(fn)) return;
    AsmWriter &w = asmwriter();
    if (on) {
        w.watchPclath = true;
        w.sawPclath = false;
        w.watchLine.clear();
        return;
    }
    if (!w.watchPclath) return;
    if (!w.watchLine.empty() && textNeedsPclath(w.watchLine)) w.sawPclath = true;
    w.watchPclath = false;
    w.watchLine.clear();
    if (dry()) {
        entrystate().bodyNeedsPclath[fn] |= w.sawPclath;
    } else if (w.sawPclath && interruptFallsThrough(fn)) {
        // The measuring runs saw no such instruction: the code at the
        // vector would run it with the interrupted code's PCLATH.
        alert_report(kMsgFallThroughPclath, nameOf(fn));
    }
}

void entryFillAsmEnd(AsmEnd &end, const std::vector<Symbol *> &allFuncs) {
    EntryState &st = entrystate();
    if (st.haveFpFuncs) {
        end.haveFpFuncs = true;
        for (Symbol *f : st.fpFuncs) {
            FpFunc fp;
            fp.asmName = nameOf(f);
            fp.unreached = (f->locFlags & LF_UNREACHED) != 0;
            fp.calledByName = (f->locFlags & LF_ENTRY_STUB) != 0;
            fp.jumpTableReturn = hwStackMarks(f).jumpTableReturn;
            fp.restartMark = (f->flags & SF_RESTART) != 0;
            end.fpFuncs.push_back(std::move(fp));
        }
    }
    // A function whose address is taken but that nothing reaches is never
    // emitted (its only caller through a pointer sits in code no root
    // calls): the initialisers that name it still need its table entry.
    for (Symbol *f : allFuncs) {
        if ((f->locFlags & LF_ADDRESS_TAKEN) == 0 || (f->locFlags & LF_UNREACHED) == 0) continue;
        std::string name = nameOf(f);
        if (std::any_of(end.fpFuncs.begin(), end.fpFuncs.end(), [&](const FpFunc &e) { return e.asmName == name; }))
            continue;
        FpFunc fp;
        fp.asmName = std::move(name);
        fp.unreached = true;
        end.fpFuncs.push_back(std::move(fp));
        end.haveFpFuncs = true;
    }
    for (int i = 0; i < 2; ++i) {
        end.absPsectEquates[i].insert(end.absPsectEquates[i].end(), st.absPsectEquates[i].begin(),
                                      st.absPsectEquates[i].end());
        st.absPsectEquates[i].clear();
    }
    st.fpFuncs.clear();
    st.haveFpFuncs = false;
}

// ---- interrupt context ----

void saveContextReg(unsigned reg, Symbol *fn) {
    EntryState &st = entrystate();
    TargetModel &m = targetmodel();
    if (reg == kRegWreg) {
        asmPrintf("\tglobal saved_w\n\tsaved_w\tset\tbtemp+0\n");
        // btemp in bank 0 alone (a two-bank chip whose bank 1 has no RAM
        // there): bank 0 is selected before W is saved, and IRP, which on
        // such a chip addresses nothing, keeps whether bank 1 was selected
        // until the saved STATUS restores it. None of these instructions
        // changes W or the flags.
        if (m.btempNeedsBank0 == 2) asmPrintf("\tbtfsc\tstatus,5\n\tbsf\tstatus,7\n\tbcf\tstatus,5\n");
        asmPrintf("\tmovwf\tsaved_w\n");
        asmwriter().usesBtemp = true;
        return;
    }
    if (reg == kRegBtemp1) {
        if (m.btempNeedsBank0) bankSelect(nullptr, 0);
        asmPrintf("\tmovf\t%s,w\n", simpleRegName(reg));
        // On Qel14E no saved STATUS has selected the frame's bank before.
        selectFrameArea(autoAreaOf(fn), st.frameBank);
    } else {
        asmPrintf("\tmovf\t%s,w\n", simpleRegName(reg));
        if (reg == kRegStatus) selectFrameArea(autoAreaOf(fn), st.frameBank);
    }
    int o = static_cast<int>(frameBytes(fn)) + st.contextSaveBytes++;
    Symbol *area = autoAreaOf(fn);
    asmPrintf("\tmovwf\t%s\n", frameOperandText(area, o, st.frameBank).c_str());
    if (reg == kRegStatus && m.btempNeedsBank0 == 2) asmPrintf("\tbcf\tstatus,7\n");
}

void restoreContextReg(unsigned reg, Symbol *fn) {
    EntryState &st = entrystate();
    TargetModel &m = targetmodel();
    if (reg == kRegWreg) {
        asmPrintf("\tswapf\tsaved_w,f\n\tswapf\tsaved_w,w\n");
        if (m.btempNeedsBank0 == 2) asmPrintf("\tbtfsc\tstatus,7\n\tbsf\tstatus,5\n\tbcf\tstatus,7\n");
        return;
    }
    selectFrameArea(autoAreaOf(fn), st.frameBank);
    --st.contextSaveBytes;
    int o = static_cast<int>(frameBytes(fn)) + st.contextSaveBytes;
    asmPrintf("\tmovf\t%s,w\n", frameOperandText(autoAreaOf(fn), o, st.frameBank).c_str());
    if (reg == kRegBtemp1 && m.btempNeedsBank0) bankSelect(nullptr, 0);
    asmPrintf("\tmovwf\t%s\n", simpleRegName(reg));
}

// ---- return ----

void emitFuncReturn(Symbol *fn) {
    AsmWriter &w = asmwriter();
    int fam = family();
    bool interrupt = isInterruptFunc(fn);
    if (regmodel().funcUsedRegs) set_clear(regmodel().funcUsedRegs);
    bool through = interrupt && interruptFallsThrough(fn);
    if (!(interrupt && (fam == kQel14E || through))) textPsectPending();
    if (interrupt) {
        if (savesBtemp1(fn)) restoreContextReg(kRegBtemp1, fn);
        if (fam != kQel14E) {
            if (through) --entrystate().contextSaveBytes;
            else restoreContextReg(kRegPclath, fn);
            if (usesFsr0(fn)) restoreContextReg(kRegFsr0, fn);
            restoreContextReg(kRegStatus, fn);
            restoreContextReg(kRegWreg, fn);
        }
        asmPrintf("\tretfie\n");
    } else if (fn->flags & SF_RESTART) {
        asmPrintf("\tglobal\tstart\n\tljmp\tstart\n");
    } else if (hwStackMarks(fn).jumpTableReturn) {
        Symbol *p = paramAreaOf(fn);
        int b = regionBank(p);
        selectFrameArea(p, b);
        std::string table = w.mapPsectName ? w.mapPsectName(psectTable[kRowJmpTab].nameFormat) : psectTable[kRowJmpTab].nameFormat;
        if (!(fn->locFlags & LF_ADDRESS_TAKEN) && fam != kQel12) table += std::string("_") + nameOf(fn);
        if (fam == kQel14E) asmPrintf("\tmovlp\thigh __p%s\n", table.c_str());
        else if (fam == kQel14) asmPrintf("\tmovlw\thigh __p%s\n\tmovwf pclath\n", table.c_str());
        else asmPrintf("\tpagesel\t__p%s\n", table.c_str());
        asmPrintf("\tmovf\t%s,w\n", frameOperandText(p, wArgOffset(fn), b).c_str());
        asmPrintf("\tmovwf\t%s\n", "pc");
    } else {
        asmPrintf(fam == kQel12 ? "\tretlw 0\n" : "\treturn\n");
    }
    if (!interrupt) gen.mainExit = false;
    asmPrintf("\topt stack 0\n");
    w.lastTextNumber = w.textNumber;
    ++w.textNumber;
}

// ---- hardware stack ----

// A function that returns through its jump table is entered by a jump with
// the return index in W (its arguments all come through the parameter area,
// its result goes back there); the mark stays for the rest of the run, as
// the decision is never taken back.
static void markJumpReturn(Symbol *fn, bool marked) {
    if (!marked) return;
    if (!(fn->locFlags & LF_ARG_IN_W)) entrystate().newJumpReturns.push_back(fn);
    fn->locFlags |= LF_ARG_IN_W | LF_HW_STACK;
}

void checkHwStack(Symbol *fn) {
    EntryState &st = entrystate();
    EntryFacts &f = entryfacts();
    TargetModel &m = targetmodel();
    long levels = m.hwStackDepth;
    bool interruptWalk = f.interruptCallTree ? f.interruptCallTree() : gen.curLevelMask > 1;
    // Below the interrupt function: the interrupt's own level, and one that
    // its tree leaves the main line, where even with every call entering by
    // a jump its functions still call the string table (and a function that
    // another module calls keeps its call), and an interrupt may land there.
    if (interruptWalk && !isInterruptFunc(fn)) levels -= 2;
    // The main line leaves free what an interrupt may take on top of it.
    if (!interruptWalk) levels -= static_cast<long>(st.interruptLevels);
    unsigned below = f.levelsBelow ? f.levelsBelow(fn) : 0;
    HwStackMarks &mk = st.marks[fn];
    mk.jumpReturnLevel = 0;
    mk.ownLevels = ((fn->locFlags & LF_STRING_LEVEL) && below == 0) ? 1 : 0;
    if (fn->flags & SF_RESTART) return;
    std::vector<Symbol *> co;
    if (f.coTargets) f.coTargets(fn, co);
    // What a call of the function needs below its own level: its callees',
    // or the string table's level where it calls nothing else.
    const long inner = std::max<long>(below, mk.ownLevels);
    if (inner >= levels && m.stackJumpReturns) {
        // Another module calls some functions with a hardware call, which
        // passes no return index: such a function (and the others its
        // pointer calls may reach) keeps its level, and main's check reports
        // the stack that is still too deep.
        auto outside = [&f](const Symbol *s) { return f.calledFromOutside && f.calledFromOutside(s); };
        if (outside(fn) || std::any_of(co.begin(), co.end(), outside)) st.keptTooDeep = true;
        else mk.jumpTableReturn = true;
    }
    for (Symbol *c : co)
        if (hwStackMarks(c).jumpTableReturn) mk.jumpTableReturn = true;
    if (mk.jumpTableReturn) mk.jumpReturnLevel = 1;
    else ++mk.ownLevels;
    HwStackMarks copy = mk;
    markJumpReturn(fn, copy.jumpTableReturn);
    for (Symbol *c : co) {
        HwStackMarks &cm = st.marks[c];
        cm.jumpTableReturn = cm.jumpTableReturn || copy.jumpTableReturn;
        cm.jumpReturnLevel = copy.jumpReturnLevel;
        cm.ownLevels = copy.ownLevels;
        markJumpReturn(c, cm.jumpTableReturn);
    }
}

void noteHwStackLevels(Symbol *fn, const std::vector<Symbol *> &callees) {
    EntryState &st = entrystate();
    unsigned below = 0;
    for (Symbol *c : callees) {
        auto it = st.hwLevels.find(c);
        if (it != st.hwLevels.end()) below = std::max(below, it->second);
    }
    HwStackMarks mk = hwStackMarks(fn);
    // An interrupt function's own level, and the string table's when it
    // reads it and calls nothing else.
    unsigned own = isInterruptFunc(fn) ? std::max(1u, mk.ownLevels) : mk.ownLevels;
    unsigned levels = own + below;
    st.hwLevels[fn] = levels;
    if (isInterruptFunc(fn)) st.interruptLevels = std::max(st.interruptLevels, levels);
}

void resetHwStackLevels() {
    entrystate().hwLevels.clear();
    entrystate().interruptLevels = 0;
}

// ---- start-up psect ----

void emitStartInit() {
    out(family() == kQel12 ? "psect cinit,class=ENTRY,delta=2\nglobal start_initialization\nstart_initialization:\n"
                           : "psect cinit,class=CODE,delta=2\nglobal start_initialization\nstart_initialization:\n");
}

void emitEndInit() {
    int fam = family();
    out(fam == kQel12 ? "psect cinit,class=ENTRY,delta=2\nglobal end_of_initialization\n"
                      : "psect cinit,class=CODE,delta=2\nglobal end_of_initialization\n");
    out(";End of C runtime variable initialization code\n\nend_of_initialization:\n");
    out(fam == kQel12 ? "\tclrf fsr\n" : fam == kQel14 ? "\tclrf status\n" : "\tmovlb 0\n");
    out("\tljmp _main\t;jump to C main() function\n");
    // The writer no longer knows which psect is open: the next line states its own.
    AsmWriter &w = asmwriter();
    if (!dry()) {
        w.lastPsect = nullptr;
        w.lastPsectName.clear();
    }
}

// The end of a library module's start-up code (in init, before the
// program's own): bank 0 selected again, as the next module's code and the
// program's cinit expect after reset.
void emitLibraryInitEnd() {
    int fam = family();
    out(fam == kQel12 ? "psect init,class=ENTRY,delta=2\n" : "psect init,class=CODE,delta=2\n");
    out(fam == kQel12 ? "\tclrf fsr\n" : fam == kQel14 ? "\tclrf status\n" : "\tmovlb 0\n");
    AsmWriter &w = asmwriter();
    if (!dry()) {
        w.lastPsect = nullptr;
        w.lastPsectName.clear();
    }
}

void emitClearRam(const std::vector<RamRegionView> &regions) {
    EntryState &st = entrystate();
    if (!st.clearRamCalled) {
        st.clearRamCalled = true;
        bankForget(kBankBitsAll);
        // Reset leaves bank 0 selected, except the bank bits of the Qel12's
        // FSR, which a library module's code meets first.
        if (!(gen.libraryModule && family() == kQel12)) bankSetBits(0x20 | 0x40 | 0x1f, 0);
    }
    writeClearCode(family(), regions);
}

void emitInitRam(const std::vector<RamRegionView> &regions) {
    EntryState &st = entrystate();
    // A library module's code starts at reset when it clears nothing first.
    if (gen.libraryModule && !st.clearRamCalled) {
        st.clearRamCalled = true;
        bankForget(kBankBitsAll);
        if (family() != kQel12) bankSetBits(0x20 | 0x40 | 0x1f, 0);
    }
    writeInitCode(family(), regions);
}

