// Function code: the generation of one function's statements (measuring in
// a dry run, writing in the final run), the settling of its bank state,
// the stack offsets of reentrant functions' autos, and the emission of a
// function with its header comment block and closing labels.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "alert.h"
#include "asmwriter.h"
#include "banktrack.h"
#include "callgraph.h"
#include "datadef.h"
#include "emit.h"
#include "banksel.h"
#include "exprnode.h"
#include "flow.h"
#include "funcemit.h"
#include "funcentry.h"
#include "funcsyms.h"
#include "sdbwriter.h"
#include "treewalk.h"
#include "genmar.h"
#include "icode.h"
#include "matcher.h"
#include "pagesplit.h"
#include "pcreader.h"
#include "pointers.h"
#include "predicates.h"
#include "reloads.h"
#include "regions.h"
#include "regmodel.h"
#include "regstmt.h"
#include "symtypes.h"
#include "targetmem.h"
#include "wpp.h"

namespace {

const char *asmNameOf(const Symbol *s) { return s->asmName != nullptr ? s->asmName : (s->name ? s->name : ""); }

void setDry(bool dry) {
    gen.dryRun = dry;
    asmwriter().dryRun = dry;
}

// The statements of a body in order: the head statement, then the list.
std::vector<ExprNode *> bodyStatements(FuncInfo *info) {
    std::vector<ExprNode *> out;
    if (info->headStatement != nullptr) {
        out.push_back(info->headStatement);
    }
    for (unsigned i = 0; i < vec_size(info->statements); ++i) {
        if (auto *t = static_cast<ExprNode *>(vec_get(info->statements, i)); t != nullptr) {
            out.push_back(t);
        }
    }
    return out;
}

const char *regionName(const Symbol *s) {
    return s->region != nullptr && s->region->name != nullptr ? s->region->name : "";
}

bool isCompilerMade(const Symbol *s) { return (s->flags & 0x400) != 0; }

// ";;  name   size location type" of one parameter or auto: a parameter that
// arrives in a register shows the register, one in memory its address; an
// auto in use its address, any other auto the register it is kept in.
void varLine(Symbol *v, bool isAuto) {
    const char *cname = v->debugName != nullptr ? v->debugName : (v->name ? v->name : "");
    if (*cname != '\0') {
        ++cname;
    }
    asmPrintf(";;  %-12.12s ", cname);
    asmPrintf("%4ld ", static_cast<long>(typeSize(v->type)));
    bool inMemory = isAuto ? (v->locFlags & LF_IN_USE) != 0 : v->paramReg == 0;
    if (!inMemory) {
        unsigned reg = isAuto ? v->reg : v->paramReg;
        asmPrintf("   %-9.7s", reg != 0 ? regName(reg) : "");
    } else if (v->region != nullptr) {
        asmPrintf(" %3d[%-6.6s] ", static_cast<int>(v->address), regionName(v));
    } else {
        asmPrintf("(no storage) ");
    }
    asmPrintf("%.24s", typeText(v->type));
    // A pointer lists what it may point to, four targets a line.
    if (v->ptrInfo != nullptr && typeIsPointer(v->type)) {
        int n = 0;
        for (Symbol *t : pointerTargetSyms(v->ptrInfo)) {
            if (n++ % 4 == 0) {
                asmPrintf("\n;;\t\t -> ");
            }
            asmPrintf("%s(%ld), ", asmNameOf(t), static_cast<long>(typeSize(t->type)));
        }
    }
    asmPrintf("\n");
}

void writeHeader(Symbol *f) {
    asmPrintf("\n;; *************** function %s *****************\n", asmNameOf(f));
    asmPrintf(";; Defined at:\n;;\t\tline %d in file \"%s\"\n", static_cast<int>(f->srcLine),
              f->srcFile != nullptr ? f->srcFile : "");
    asmPrintf(";; Parameters:    Size  Location     Type\n");
    if (f->params.empty()) {
        asmPrintf(";;\t\tNone\n");
    }
    for (Symbol *p : f->params) {
        varLine(p, false);
    }
    asmPrintf(";; Auto vars:     Size  Location     Type\n");
    bool anyAuto = false;
    for (Symbol *a : f->autos) {
        if (!isCompilerMade(a)) {
            varLine(a, true);
            anyAuto = true;
        }
    }
    if (!anyAuto) {
        asmPrintf(";;\t\tNone\n");
    }
    asmPrintf(";; Return value:  Size  Location     Type\n");
    TypeNode *ft = typeUnqual(f->type);
    TypeNode *rt = ft != nullptr ? ft->inner : nullptr;
    uint32_t rsize = rt != nullptr ? typeSize(rt) : 0;
    if (rsize != 0) {
        Symbol *p = funcParamSym(f);
        if (rsize == 1 || p == nullptr) {
            asmPrintf(";;                  %ld    %-9.7s %.24s\n", static_cast<long>(rsize), "wreg", typeText(rt));
        } else {
            asmPrintf(";;                  %ld  %3d[%-6.6s] %.24s\n", static_cast<long>(rsize),
                      static_cast<int>(p->address), p->region != nullptr ? regionName(p) : "None", typeText(rt));
        }
    } else {
        asmPrintf(";;\t\tNone               void\n");
    }
    asmPrintf(";; Registers used:\n");
    IntSet *used = f->usedRegs;
    bool anyReg = false;
    if (used != nullptr) {
        set_iter_end(used);
        while (set_more(used)) {
            uintptr_t r = set_next(used);
            if (r >= 1 && r <= 43) {
                asmPrintf(anyReg ? ", %s" : ";;\t\t%s", regName(r));
                anyReg = true;
            }
        }
    }
    asmPrintf(anyReg ? "\n" : ";;\t\tNone\n");
    if (banktracker().touched) {
        asmPrintf(";; Tracked objects:\n;;\t\tOn entry : %lX/%lX", static_cast<unsigned long>(f->bankEntryKnown),
                  static_cast<unsigned long>(f->bankEntryValues));
        uint32_t kept = f->bankEntryKnown & f->bankUnchanged & ~f->bankExitKnown;
        asmPrintf("\n;;\t\tOn exit  : %lX/%lX", static_cast<unsigned long>(f->bankExitKnown | kept),
                  static_cast<unsigned long>((f->bankExitValues & f->bankExitKnown) | (f->bankEntryValues & kept)));
        asmPrintf("\n;;\t\tUnchanged: %lX/%lX\n", static_cast<unsigned long>(banktracker().used & f->bankUnchanged),
                  0ul);
    }
    if (f->cgNode != nullptr && !f->cgNode->frameSlots.empty()) {
        const auto &slots = f->cgNode->frameSlots;
        asmPrintf(";; Data sizes:   ");
        for (const FrameSlot &s : slots) {
            asmPrintf("%8.8s", s.region->name != nullptr ? s.region->name : "");
        }
        const char *labels[4] = {"\n;;      Params:  ", "\n;;      Locals:  ", "\n;;      Temps:   ",
                                 "\n;;      Totals:  "};
        unsigned long total = 0;
        for (int row = 0; row < 4; ++row) {
            asmPrintf("%s", labels[row]);
            for (const FrameSlot &s : slots) {
                unsigned long v = row == 0 ? s.parameters : row == 1 ? s.autos : row == 2 ? s.temporaries
                                                                                      : s.parameters + s.autos + s.temporaries;
                if (row == 3) {
                    total += v;
                }
                asmPrintf("%8lu", v);
            }
        }
        asmPrintf("\n;;Total ram usage: %8ld bytes\n", static_cast<long>(total));
    }
    if (f->stackUse != 0) {
        asmPrintf(";; Hardware stack levels used: %4lu\n", static_cast<unsigned long>(f->stackUse));
    }
    if (f->calleeStackNeed != 0) {
        asmPrintf(";; Hardware stack levels required when called: %4lu\n",
                  static_cast<unsigned long>(f->calleeStackNeed));
    }
    asmPrintf(";; This function calls:\n");
    bool anyCall = false;
    if (f->cgNode != nullptr) {
        for (const CallEdge &e : f->cgNode->out) {
            Symbol *c = symForLevel(e.to->symbol, gen.curLevelMask);
            if (e.label == CG_CALL && (e.to->flags & CGN_FUNCTION) && (c->locFlags & (LF_UNREACHED | LF_NO_CODE)) == 0) {
                asmPrintf(";;\t\t%s\n", asmNameOf(c));
                anyCall = true;
            }
        }
    }
    if (!anyCall) {
        asmPrintf(";;\t\tNothing\n");
    }
    asmPrintf(";; This function is called by:\n");
    bool anyCaller = false;
    for (Symbol *d : f->dependents) {
        if (d != f) {
            asmPrintf(";;\t\t%s\n", asmNameOf(d));
            anyCaller = true;
        }
    }
    if (!anyCaller) {
        // Callers are found through the call graph when no list was made.
        for (CallGraphNode *n : callGraphNodes()) {
            for (const CallEdge &e : n->out) {
                if (e.label == CG_CALL && e.to == f->cgNode && n->symbol != f && (n->flags & CGN_FUNCTION)) {
                    asmPrintf(";;\t\t%s\n", asmNameOf(n->symbol));
                    anyCaller = true;
                }
            }
        }
    }
    if (!anyCaller) {
        if (f->name != nullptr && std::strcmp(asmNameOf(f), "_main") == 0) {
            asmPrintf(";;\t\tStartup code after reset\n");
        }
        for (IntLevel *l : wpp().intLevels) {
            if (std::find(l->functions.begin(), l->functions.end(), f) != l->functions.end()) {
                asmPrintf(";;\t\tInterrupt level %u\n", l->level);
            }
        }
    }
    asmPrintf(";; This function uses a %sreentrant model\n", (f->locFlags & LF_REENTRANT) ? "" : "non-");
    asmPrintf(";;\n");
}

}  // namespace

namespace {

ExprNode *labelStatement(uint32_t op, uint32_t label, const char *comment) {
    ExprNode *n = newOpNode0(op);
    n->left = newConst(static_cast<int32_t>(label));
    n->comment = comment;
    return n;
}

// In-line assembly and the bank tracker. A run of in-line assembly lines
// (statements that follow each other in a block) keeps what the tracker
// knows when it changes no bank bit itself but through `banksel` lines that
// name the function's own frame (its parameter and auto areas, parameters
// and autos), all in one bank: each such line becomes the generator's own
// selection of that object (none where the bank is selected already or the
// frame lies in common memory), and after the run that bank is known. The
// other lines may only read anything, write the frame (their first operand
// names it), work on W and the C and Z flags, skip and jump to labels of the
// run. No skip may stand before a selection (it would skip another number
// of words), and before the first selection nothing may jump or skip, so
// that every path through the run passes it. Any other run forgets the bank
// at each line, as its assembly may select what it likes. A selection of a
// frame object in common memory picks the bank of its address, which the
// other operands may rely on; it goes only where every operand of the run
// lies in common memory or is a core register of every bank (then the run
// needs no bank at all and leaves the tracked bank as it was).
struct AsmRun {
    size_t end = 0;                                  // index after its last line
    bool keeps = false;
    std::map<const ExprNode *, Symbol *> selections;  // its banksel lines and their objects
};


AsmRun planAsmRun(const std::vector<ExprNode *> &stmts, size_t from, Symbol *f) {
    AsmRun run;
    run.end = from;
    while (run.end < stmts.size() && stmts[run.end]->op == OP_ASM) ++run.end;
    std::map<std::string, Symbol *> frame;
    auto note = [&](Symbol *s) {
        if (s != nullptr) frame.emplace(asmNameOf(s), s);
    };
    for (const std::vector<Symbol *> *list : {&f->params, &f->autos})
        for (Symbol *s : *list) note(s);
    note(paramAreaOf(f));
    note(autoAreaOf(f));
    // The first name an operand gives ("(?_f+1)&__inbank" names ?_f).
    auto firstName = [](const std::string &o) {
        size_t i = 0;
        while (i < o.size() && (o[i] == '(' || std::isspace(static_cast<unsigned char>(o[i])))) ++i;
        size_t j = i;
        while (j < o.size() && (std::isalnum(static_cast<unsigned char>(o[j])) || o[j] == '_' || o[j] == '?' ||
                                o[j] == '@' || o[j] == '$' || o[j] == '.'))
            ++j;
        return o.substr(i, j - i);
    };
    static const std::set<std::string> kLiteral = {"movlw", "addlw", "sublw", "andlw", "iorlw", "xorlw", "clrw",
                                                   "nop",   "clrwdt", "clrc", "setc", "clrz", "setz", "skipz",
                                                   "skipnz", "skipc", "skipnc"};
    static const std::set<std::string> kByteOp = {"addwf", "andwf", "comf",  "decf",   "decfsz", "incf",
                                                  "incfsz", "iorwf", "movf", "rlf",    "rrf",    "subwf",
                                                  "swapf", "xorwf", "lslf",  "lsrf",   "asrf",   "addwfc", "subwfb"};
    static const std::set<std::string> kSkip = {"btfsc", "btfss", "decfsz", "incfsz", "skipz", "skipnz", "skipc",
                                                "skipnc"};
    std::vector<AsmLine> lines;
    std::set<std::string> labels;
    for (size_t i = from; i < run.end; ++i) {
        lines.push_back(parseAsmLine(stmts[i]->text != nullptr ? stmts[i]->text : ""));
        if (!lines.back().label.empty()) labels.insert(lines.back().label);
    }
    // Whether an operand lies in common memory: a frame object there (at an
    // offset within it), or a core register that every bank answers.
    auto inCommon = [&](const std::string &o) {
        const std::string name = firstName(o);
        if (name.empty()) return false;
        if (std::isdigit(static_cast<unsigned char>(name[0]))) {
            char *end = nullptr;
            const bool hex = name.back() == 'h' || name.back() == 'H';
            const long r = std::strtol(name.c_str(), &end, hex ? 16 : 0);
            if (end == nullptr || (*end != '\0' && !(hex && end + 1 == name.c_str() + name.size()))) return false;
            switch (targetmodel().family) {
            case kQel12: return r >= 0 && r <= 0x0f;
            case kQel14E: return r >= 0 && r <= 0x0b;
            default: return r == 0 || (r >= 2 && r <= 4) || r == 0x0a || r == 0x0b;
            }
        }
        const auto it = frame.find(name);
        if (it == frame.end()) return false;
        ExprNode *id = newIdNode(it->second);
        const int b = objectBank(id);
        freeNode(id);
        if (b != kBankAny) return false;
        // The byte named must lie within the object.
        size_t k = o.find(name) + name.size();
        while (k < o.size() && std::isspace(static_cast<unsigned char>(o[k]))) ++k;
        if (k < o.size() && o[k] == '+') {
            char *end = nullptr;
            const long off = std::strtol(o.c_str() + k + 1, &end, 0);
            const uint32_t size = it->second->type != nullptr ? typeSize(it->second->type) : 0;
            if (end == o.c_str() + k + 1 || off < 0 || (size != 0 && static_cast<uint32_t>(off) >= size)) return false;
        }
        return true;
    };
    int bank = 0;
    bool selected = false, jumped = false, afterSkip = false, allCommon = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        const AsmLine &l = lines[i];
        if (!l.op.empty() && l.op != "banksel" && l.op != "goto" && !kLiteral.count(l.op))
            allCommon = allCommon && !l.operands.empty() && inCommon(l.operands[0]);
        const bool skipped = afterSkip;
        afterSkip = kSkip.count(l.op) != 0;
        if (l.op.empty() || kLiteral.count(l.op) || l.op == "btfsc" || l.op == "btfss") {
            jumped = jumped || afterSkip;
            continue;
        }
        if (l.op == "banksel") {
            const auto it = l.operands.size() == 1 ? frame.find(l.operands[0]) : frame.end();
            if (it == frame.end() || skipped || jumped) return run;
            ExprNode *id = newIdNode(it->second);
            const int b = objectBank(id);
            freeNode(id);
            // An object in common memory needs no bank, but the assembly's
            // own selection of it picks the bank of its address, which the
            // other operands may rely on: checked at the end of the run.
            if ((b < 0 && b != kBankAny) || (selected && b != bank)) return run;
            bank = b;
            selected = true;
            run.selections.emplace(stmts[from + i], it->second);
            continue;
        }
        if (l.op == "goto") {
            if (l.operands.size() != 1 || !labels.count(l.operands[0])) return run;
            jumped = true;
            continue;
        }
        const bool toW = l.operands.size() == 2 && (l.operands[1] == "w" || l.operands[1] == "W" || l.operands[1] == "0");
        const bool writes = l.op == "movwf" || l.op == "clrf" || l.op == "bcf" || l.op == "bsf" ||
                            (kByteOp.count(l.op) && !toW);
        if (!writes && !kByteOp.count(l.op)) return run;
        if (l.operands.empty() || (writes && !frame.count(firstName(l.operands[0])))) return run;
        jumped = jumped || afterSkip;
    }
    if (selected && bank == kBankAny && !allCommon) return run;
    run.keeps = true;
    return run;
}

void emitOne(ExprNode *t, const AsmRun *run = nullptr) {
    if (t->srcLine != 0) {
        gen.curSrcLine = t->srcLine;
        if (t->srcFile != nullptr) {
            gen.curSrcFile = t->srcFile;
        }
    }
    if (t->op == OP_ASM) {
        if (run == nullptr || !run->keeps) bankForget(kBankBitsAll);
        emitLineDirective(gen.curSrcLine, gen.curSrcFile, false);
        if (run != nullptr && run->keeps) {
            if (const auto it = run->selections.find(t); it != run->selections.end()) {
                ExprNode *id = newIdNode(it->second);
                bankSelect(id, objectBank(id));
                freeNode(id);
                return;
            }
        }
    }
    // A conditional jump that the known values of its block never take
    // is left as its constant condition: there is nothing to generate.
    if (t->op == OP_CONST) return;
    genStatement(t);
    // The next run covers it again.
    releaseTreeLabels(t);
}

// Records a block's bank state at its exit; true when it changed.
bool recordBlockExit(FlowBlock *b) {
    BankTracker &t = banktracker();
    b->ownKnown = t.known & t.changed;
    b->ownValues = t.values & b->ownKnown;
    b->unchanged = ~t.changed;
    uint32_t exitKnown = b->ownKnown | (b->entryKnown & b->unchanged);
    uint32_t exitValues = b->ownValues | (b->entryValues & b->entryKnown & b->unchanged);
    bool changed = exitKnown != b->exitKnown || exitValues != b->exitValues;
    b->exitKnown = exitKnown;
    b->exitValues = exitValues;
    return changed;
}

// The line directive of the function's closing brace.
void lineAtEnd(Symbol *f) {
    if (f->endLine != 0 && f->srcFile != nullptr) {
        emitLineDirective(f->endLine, f->srcFile, false);
    }
}

void endOfFunction(Symbol *f, int mode) {
    watchInterruptBody(f, false);
    emitFuncReturn(f);
    if (mode == 0) {
        // The return has already numbered the next function's text psect;
        // the end label still closes this one, so nothing is opened here.
        asmwriter().pendingPsect = nullptr;
        lineAtEnd(f);
        asmPrintf("GLOBAL\t__end_of%s\n", asmNameOf(f));
        asmPrintf("\t__end_of%s:\n", asmNameOf(f));
    }
}

// A measuring run of a function's code in the bank-state rounds: the states
// it started from, the entry states it gave its callees and the callee exit
// states it read, and the states it left.
struct BankRunRecord {
    struct Block {
        uint32_t entryKnown, entryValues, ownKnown, ownValues, exitKnown, exitValues, unchanged;
    };
    bool valid = false;
    uint32_t entryKnown = 0;
    uint32_t entryValues = 0;
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    BankCallLog log;
    uint32_t entryKnownAfter = 0;
    uint32_t entryValuesAfter = 0;
    uint32_t postKnown = 0;
    uint32_t postValues = 0;
    uint32_t unchanged = 0;
    uint32_t exitKnown = 0;
    uint32_t exitValues = 0;
    std::vector<Block> blocks;
};

std::unordered_map<Symbol *, BankRunRecord> &bankRuns() {
    static std::unordered_map<Symbol *, BankRunRecord> runs;
    return runs;
}

// What one measuring run of a block's statements did, so that a later run
// that starts them in the same state takes it instead of generating them
// again: the rounds that settle the bank states run a function's code
// several times, and from one round to the next most blocks start as they
// did. The key is all that the statements read of the run so far: the bank
// state at the block's start, the registers the function's code has used
// before it, the source position, the remembered bank and the parameter
// offset of the template escapes, the phase and call level, and the callee
// exit states that its calls read. A run that said anything, or changed what
// a replay leaves as it is (a switch numbers its labels, a call asks for
// the string table), is not kept.
struct BlockRun {
    // What few runs leave: the states of the tracked variables (none when
    // the function tracks none) and the calls.
    struct Tail {
        std::vector<uint8_t> trackedStates;
        BankCallLog log;  // its calls: the entry states given, the exit states read
    };
    // The key. The block by its number in the run: its memory may serve a
    // later block.
    uint64_t blockSerial = 0;
    RegisterSet *usedRegs = nullptr;  // interned
    const char *srcFile = nullptr;
    uint32_t statements = 0;
    uint32_t levelMask = 0;
    uint32_t known = 0, values = 0;
    uint32_t srcLine = 0;
    int32_t rememberedBank = 0;
    int16_t paramOffset = 0;
    int16_t phase = 0;
    bool touched = false;
    bool valid = false;
    // What the statements left.
    int16_t paramOffsetAfter = 0;
    uint16_t maxTemp = 0;
    uint32_t knownAfter = 0, valuesAfter = 0, changedAfter = 0, bankUsed = 0;
    uint32_t srcLineAfter = 0;
    int32_t rememberedBankAfter = 0;
    RegisterSet *usedRegsAfter = nullptr;  // interned
    const char *srcFileAfter = nullptr;
    std::unique_ptr<Tail> tail;  // null: no tracked variables, no calls

    const Tail &tailOrEmpty() const {
        static const Tail none;
        return tail ? *tail : none;
    }
};

// The state that a replay leaves as it is: a run of statements that changed
// it is not kept.
struct UntouchedState {
    uint16_t nestLevel = 0;
    bool fptable = false, levelFptable = false, levelCallMade = false, mainExit = false;
    bool stringTableRequested = false, stringTableCalled = false, inbankNamed = false;
    bool treeChanged = false;
    size_t newJumpReturns = 0;
    uint32_t textNumber = 0, switchTextNumber = 0, stringTextNumber = 0, sizeStrings = 0, sizeConst = 0;
    uint32_t labelCounter = 0;
    unsigned pendingWarning = 0;
    PsectDesc *pendingPsect = nullptr, *lastPsect = nullptr;
    bool operator==(const UntouchedState &) const = default;
};

UntouchedState untouchedState() {
    const EmitState &st = emitstate();
    const AsmWriter &w = asmwriter();
    UntouchedState u;
    u.nestLevel = st.nestLevel;
    u.fptable = st.fptableRequested;
    u.levelFptable = st.levelFptableRequested;
    u.levelCallMade = entrystate().levelCallMade;
    u.mainExit = gen.mainExit;
    u.stringTableRequested = w.stringTableRequested;
    u.stringTableCalled = w.stringTableCalled;
    u.inbankNamed = w.inbankNamed;
    u.newJumpReturns = entrystate().newJumpReturns.size();
    u.treeChanged = gen.treeChanged;
    u.textNumber = w.textNumber;
    u.switchTextNumber = w.switchTextNumber;
    u.stringTextNumber = w.stringTextNumber;
    u.sizeStrings = w.sizeStrings;
    u.sizeConst = w.sizeConst;
    u.labelCounter = gen.labelCounter;
    u.pendingWarning = gen.pendingWarning;
    u.pendingPsect = w.pendingPsect;
    u.lastPsect = w.lastPsect;
    return u;
}

std::unordered_map<Symbol *, std::vector<BlockRun>> &blockRuns() {
    static std::unordered_map<Symbol *, std::vector<BlockRun>> runs;
    return runs;
}

void runFunctionCode(Symbol *f, int mode);

}  // namespace

void genFunctionCodeFor(Symbol *f, int mode) {
    PointerTargetsSteady steady;
    if (mode == 0) {
        runFunctionCode(f, mode);
        return;
    }
    BankRunRecord &r = bankRuns()[f];
    std::vector<FlowBlock *> &blocks = funcFlow(f).blocks;
    // A function compiled (again) starts without block runs to take.
    if (mode == 2 && wpp().phase <= 4) {
        blockRuns().erase(f);
    }
    // Only a run that gives its calls' entry states (the program-wide rounds)
    // can stand for a later one.
    bool replayable = wpp().phase > 4 && banktracker().touched;
    r.entryKnown = f->bankEntryKnown;
    r.entryValues = f->bankEntryValues;
    r.entries.clear();
    for (FlowBlock *blk : blocks) {
        r.entries.emplace_back(blk->entryKnown, blk->entryValues);
    }
    r.log = BankCallLog();
    bankLogCalls(&r.log);
    runFunctionCode(f, mode);
    bankLogCalls(nullptr);
    r.entryKnownAfter = f->bankEntryKnown;
    r.entryValuesAfter = f->bankEntryValues;
    r.postKnown = f->bankPostKnown;
    r.postValues = f->bankPostValues;
    r.unchanged = f->bankUnchanged;
    r.exitKnown = f->bankExitKnown;
    r.exitValues = f->bankExitValues;
    r.blocks.clear();
    for (FlowBlock *blk : blocks) {
        r.blocks.push_back({blk->entryKnown, blk->entryValues, blk->ownKnown, blk->ownValues, blk->exitKnown,
                            blk->exitValues, blk->unchanged});
    }
    r.valid = replayable;
}

bool bankRunReplay(Symbol *f) {
    auto it = bankRuns().find(f);
    if (it == bankRuns().end() || !it->second.valid || !banktracker().touched) {
        return false;
    }
    const BankRunRecord &r = it->second;
    std::vector<FlowBlock *> &blocks = funcFlow(f).blocks;
    if (blocks.size() != r.blocks.size() || f->bankEntryKnown != r.entryKnown || f->bankEntryValues != r.entryValues) {
        return false;
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i]->entryKnown != r.entries[i].first || blocks[i]->entryValues != r.entries[i].second) {
            return false;
        }
    }
    if (!bankReadsHold(r.log)) {
        return false;
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        FlowBlock *blk = blocks[i];
        const BankRunRecord::Block &b = r.blocks[i];
        blk->entryKnown = b.entryKnown;
        blk->entryValues = b.entryValues;
        blk->ownKnown = b.ownKnown;
        blk->ownValues = b.ownValues;
        blk->exitKnown = b.exitKnown;
        blk->exitValues = b.exitValues;
        blk->unchanged = b.unchanged;
    }
    f->bankEntryKnown = r.entryKnownAfter;
    f->bankEntryValues = r.entryValuesAfter;
    f->bankPostKnown = r.postKnown;
    f->bankPostValues = r.postValues;
    // The run writes the function's exit state only when it has no blocks.
    if (blocks.empty()) {
        f->bankUnchanged = r.unchanged;
        f->bankExitKnown = r.exitKnown;
        f->bankExitValues = r.exitValues;
    }
    bankReplayCalls(r.log);
    return true;
}

void bankRunsForget() {
    bankRuns().clear();
    blockRuns().clear();
}

void blockRunsForget() { blockRuns().clear(); }

namespace {

// An auto that the final code names must have been given frame memory by
// the allocation rounds: one made after them (a temporary of a late split)
// has no address, and the assembler would find its name undefined.
constexpr unsigned kMsgTempUnplaced = 3532;

bool unplacedAuto(ExprNode *node, void *ctx) {
    return node->op == OP_ID && isUnplacedAuto(static_cast<Symbol *>(ctx), node->sym);
}

void checkFrameAutos(Symbol *f) {
    for (FlowBlock *b : funcFlow(f).blocks)
        for (ExprNode *s : b->stmts)
            if (ExprNode *n = findNode(s, f, unplacedAuto)) {
                alert_report(kMsgTempUnplaced, asmNameOf(n->sym), asmNameOf(f));
                return;
            }
}

bool checkBlockReplays() {
    static const bool on = std::getenv("QEL_CHECK_BLOCK_REPLAY") != nullptr;
    return on;
}

// The key of a block's run as the run stands now (the outputs left empty).
BlockRun blockKey(const FlowBlock *blk) {
    const BankTracker &b = banktracker();
    const EmitState &st = emitstate();
    BlockRun k;
    k.blockSerial = blk->serial;
    k.statements = static_cast<uint32_t>(blk->stmts.size());
    k.phase = static_cast<int16_t>(wpp().phase);
    k.levelMask = gen.curLevelMask;
    k.known = b.known;
    k.values = b.values;
    k.touched = b.touched;
    k.usedRegs = internRegSet(regmodel().funcUsedRegs);
    k.srcFile = gen.curSrcFile;
    k.srcLine = gen.curSrcLine;
    k.rememberedBank = st.rememberedBank;
    k.paramOffset = st.paramOffset;
    return k;
}

bool sameKey(const BlockRun &a, const BlockRun &k) {
    return a.blockSerial == k.blockSerial && a.statements == k.statements && a.phase == k.phase && a.levelMask == k.levelMask &&
           a.known == k.known && a.values == k.values && a.touched == k.touched && a.usedRegs == k.usedRegs && a.srcFile == k.srcFile &&
           a.srcLine == k.srcLine && a.rememberedBank == k.rememberedBank && a.paramOffset == k.paramOffset;
}

// A block's statements, each run of in-line assembly planned as a whole
// (whether it keeps the tracked bank, planAsmRun).
void emitBlockStatements(Symbol *f, FlowBlock *blk) {
    AsmRun run;
    for (size_t j = 0; j < blk->stmts.size(); ++j) {
        ExprNode *t = blk->stmts[j];
        // A label at the head of a block was written with the block.
        if (j == 0 && t->op == OP_LABEL) {
            continue;
        }
        if (t->op == OP_ASM && j >= run.end) run = planAsmRun(blk->stmts, j, f);
        emitOne(t, t->op == OP_ASM ? &run : nullptr);
    }
}

// Runs a block's statements (the bank tracker and the tracked variables
// already set for its start) and records in `r` what they left.
void runBlockStatements(Symbol *f, FlowBlock *blk, const std::vector<Symbol *> &tracked, BlockRun &r) {
    BankTracker &b = banktracker();
    RegModel &rm = regmodel();
    const unsigned said = alert_activity();
    const UntouchedState before = untouchedState();
    const uint16_t maxTemp = rm.maxTempUse;
    rm.maxTempUse = 0;
    auto tail = std::make_unique<BlockRun::Tail>();
    BankCallLog *outer = bankLogCalls(&tail->log);
    emitBlockStatements(f, blk);
    bankLogCalls(outer);
    if (outer != nullptr) {
        outer->entered.insert(outer->entered.end(), tail->log.entered.begin(), tail->log.entered.end());
        outer->reads.insert(outer->reads.end(), tail->log.reads.begin(), tail->log.reads.end());
    }
    r.maxTemp = rm.maxTempUse;
    rm.maxTempUse = std::max(maxTemp, r.maxTemp);
    r.knownAfter = b.known;
    r.valuesAfter = b.values;
    r.changedAfter = b.changed;
    r.bankUsed = b.used;
    r.usedRegsAfter = internRegSet(rm.funcUsedRegs);
    r.srcFileAfter = gen.curSrcFile;
    r.srcLineAfter = gen.curSrcLine;
    r.rememberedBankAfter = emitstate().rememberedBank;
    r.paramOffsetAfter = emitstate().paramOffset;
    for (Symbol *v : tracked) {
        tail->trackedStates.push_back(static_cast<uint8_t>(v->locFlags & LF_STATE_MASK));
    }
    if (tail->trackedStates.empty() && tail->log.entered.empty() && tail->log.reads.empty()) {
        tail.reset();
    }
    r.tail = std::move(tail);
    r.valid = alert_activity() == said && untouchedState() == before;
}

// Takes a recorded run of a block's statements for running them again.
void replayBlockStatements(const BlockRun &r, const std::vector<Symbol *> &tracked) {
    BankTracker &b = banktracker();
    RegModel &rm = regmodel();
    b.known = r.knownAfter;
    b.values = r.valuesAfter;
    b.changed = r.changedAfter;
    b.used |= r.bankUsed;
    if (r.usedRegsAfter != nullptr) {
        if (rm.funcUsedRegs == nullptr) {
            rm.funcUsedRegs = regset_new();
        }
        set_assign(rm.funcUsedRegs, r.usedRegsAfter);
    }
    rm.maxTempUse = std::max(rm.maxTempUse, r.maxTemp);
    gen.curSrcFile = r.srcFileAfter;
    gen.curSrcLine = r.srcLineAfter;
    emitstate().rememberedBank = r.rememberedBankAfter;
    emitstate().paramOffset = r.paramOffsetAfter;
    const BlockRun::Tail &tail = r.tailOrEmpty();
    for (size_t i = 0; i < tracked.size(); ++i) {
        tracked[i]->locFlags = (tracked[i]->locFlags & ~LF_STATE_MASK) | tail.trackedStates[i];
    }
    bankReplayCalls(tail.log);
    if (BankCallLog *outer = bankLogCalls(nullptr)) {
        outer->entered.insert(outer->entered.end(), tail.log.entered.begin(), tail.log.entered.end());
        outer->reads.insert(outer->reads.end(), tail.log.reads.begin(), tail.log.reads.end());
        bankLogCalls(outer);
    }
}

bool sameOutcome(const BlockRun &a, const BlockRun &b) {
    auto sameEntries = [](const BankCallLog &x, const BankCallLog &y) {
        if (x.entered.size() != y.entered.size() || x.reads.size() != y.reads.size()) return false;
        for (size_t i = 0; i < x.entered.size(); ++i) {
            if (x.entered[i].targets != y.entered[i].targets || x.entered[i].known != y.entered[i].known ||
                x.entered[i].values != y.entered[i].values)
                return false;
        }
        for (size_t i = 0; i < x.reads.size(); ++i) {
            if (x.reads[i].callee != y.reads[i].callee || x.reads[i].exitKnown != y.reads[i].exitKnown ||
                x.reads[i].exitValues != y.reads[i].exitValues || x.reads[i].unchanged != y.reads[i].unchanged)
                return false;
        }
        return true;
    };
    return a.valid == b.valid && a.knownAfter == b.knownAfter && a.valuesAfter == b.valuesAfter &&
           a.changedAfter == b.changedAfter &&
           a.usedRegsAfter == b.usedRegsAfter && a.maxTemp == b.maxTemp && a.srcFileAfter == b.srcFileAfter &&
           a.srcLineAfter == b.srcLineAfter && a.rememberedBankAfter == b.rememberedBankAfter &&
           a.paramOffsetAfter == b.paramOffsetAfter &&
           a.tailOrEmpty().trackedStates == b.tailOrEmpty().trackedStates &&
           sameEntries(a.tailOrEmpty().log, b.tailOrEmpty().log);
}

// The statements of one block in a run of the function's code: taken from
// the block's last run when that started as this one would, else run (and
// recorded when the run measures).
void blockStatements(Symbol *f, FlowBlock *blk, size_t index, int mode, const std::vector<Symbol *> &tracked) {
    if (mode == 0 || asmwriter().watchPclath) {
        emitBlockStatements(f, blk);
        return;
    }
    std::vector<BlockRun> &runs = blockRuns()[f];
    if (runs.size() <= index) {
        runs.resize(index + 1);
    }
    BlockRun &last = runs[index];
    BlockRun key = blockKey(blk);
    if (last.valid && sameKey(last, key) && last.tailOrEmpty().trackedStates.size() == tracked.size() &&
        bankReadsHold(last.tailOrEmpty().log)) {
        if (!checkBlockReplays()) {
            replayBlockStatements(last, tracked);
            return;
        }
        // The check: the statements run again must leave what the replay
        // would (and be kept again: nothing said, nothing else changed).
        const uint32_t usedBefore = banktracker().used;
        runBlockStatements(f, blk, tracked, key);
        if (!sameOutcome(key, last) || banktracker().used != (usedBefore | last.bankUsed)) {
            std::fprintf(stderr, "genmar: a replayed block of %s differs from its run (block %zu)\n",
                         asmNameOf(f), index);
            std::abort();
        }
        last = std::move(key);
        return;
    }
    runBlockStatements(f, blk, tracked, key);
    last = std::move(key);
}

void runFunctionCode(Symbol *f, int mode) {
    FuncFlow &flow = funcFlow(f);
    bool savedDry = gen.dryRun;
    setDry(mode != 0);
    BankTracker &b = banktracker();
    b.changed = 0;
    b.known = f->bankEntryKnown;
    b.values = f->bankEntryValues;
    // Entered from another module: its bank is unknown.
    const std::vector<Symbol *> &passed = wpp().passedOut;
    if ((f->asmName != nullptr && gen.objRefTable.count(f->asmName) != 0) || isLibraryRoot(f) ||
        std::find(passed.begin(), passed.end(), f) != passed.end()) {
        b.known = 0;
    }
    Symbol *savedFunc = gen.curFunc;
    gen.curFunc = f;
    setHookFunction(f);
    std::vector<FlowBlock *> &blocks = flow.blocks;
    if (mode != 0 && !blocks.empty()) {
        // A run of each block, kept by block number.
        std::vector<BlockRun> &runs = blockRuns()[f];
        if (runs.capacity() < blocks.size()) runs.reserve(blocks.size());
    }
    emitFuncEntry(f);
    watchInterruptBody(f, true);
    // A parameter that arrives in a register is stored to its home before
    // the body reads it there; one that the first block overwrites before
    // any read is dead on arrival and needs no store.
    if (!blocks.empty()) {
        for (Symbol *p : f->params) {
            if (p->paramReg == 0 || p->useCount == 0) continue;
            const LiveRange *first = blocks.front()->range(p);
            if (first != nullptr && (first->blockFlags & LR_DEAD_ENTRY) != 0) continue;
            if (ExprNode *store = genStoreReg(p, p->paramReg)) {
                genStatement(store);
                freeTree(store);
            }
        }
    }
    f->bankPostKnown = b.known;
    f->bankPostValues = b.values & b.known;
    if (blocks.empty()) {
        b.changed = 0;
        if (f->funcInfo != nullptr) {
            const std::vector<ExprNode *> stmts = bodyStatements(f->funcInfo);
            AsmRun run;
            for (size_t j = 0; j < stmts.size(); ++j) {
                if (stmts[j]->op == OP_ASM && j >= run.end) run = planAsmRun(stmts, j, f);
                emitOne(stmts[j], stmts[j]->op == OP_ASM ? &run : nullptr);
            }
        }
        endOfFunction(f, mode);
        f->bankUnchanged = ~b.changed;
        f->bankExitKnown = b.known;
        f->bankExitValues = b.values & b.known;
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        FlowBlock *blk = blocks[i];
        FlowBlock *next = i + 1 < blocks.size() ? blocks[i + 1] : nullptr;
        if (i == 0) {
            blk->entryKnown = f->bankPostKnown;
            blk->entryValues = f->bankPostValues;
        } else {
            b.known = blk->entryKnown;
            b.values = blk->entryValues;
        }
        if (blk->line != 0) {
            gen.curSrcLine = blk->line;
            if (blk->file != nullptr) {
                gen.curSrcFile = blk->file;
            }
        }
        if (mode == 0 && blk->label != 0) {
            ExprNode *l = labelStatement(OP_LABEL, blk->label, blk->comment);
            genStatement(l);
            freeTree(l);
        }
        b.changed = 0;
        for (Symbol *v : flow.tracked) {
            v->locFlags = (v->locFlags & ~LF_STATE_MASK) | 0x9;
        }
        blockStatements(f, blk, i, mode, flow.tracked);
        if (blk->successor != nullptr && blk->successor != next) {
            if (mode == 0) {
                ExprNode *j = labelStatement(OP_JUMP, blk->successor->label, blk->jumpComment);
                genStatement(j);
                freeTree(j);
            } else if (asmwriter().watchPclath) {
                asmwriter().sawPclath = true;   // the jump the real run writes here
            }
        } else if (blk->successor != nullptr && next != nullptr && next->comment == nullptr) {
            next->comment = blk->jumpComment;
        }
        if (next == nullptr) {
            endOfFunction(f, mode);
        }
        recordBlockExit(blk);
    }
    gen.curFunc = savedFunc;
    setDry(savedDry);
}

}  // namespace

void genFunctionCode(FuncInfo *info, int mode) { genFunctionCodeFor(info->func, mode); }

void settleBankStateFor(Symbol *f) {
    FuncFlow &flow = funcFlow(f);
    std::vector<FlowBlock *> &blocks = flow.blocks;
    if (blocks.empty()) {
        return;
    }
    // What the last measuring run left, to tell the program-wide fixpoint
    // whether this function's state moved,
    // and the entry states that run was made with.
    std::vector<std::pair<uint32_t, uint32_t>> before, measured;
    for (FlowBlock *blk : blocks) {
        before.emplace_back(blk->exitKnown, blk->exitValues);
        measured.emplace_back(blk->entryKnown, blk->entryValues);
    }
    // Every block starts from the state after the entry code: the rounds
    // below only take bits away where predecessors disagree, so a loop
    // whose body keeps the bank keeps it known at its head.
    for (FlowBlock *blk : blocks) {
        blk->exitKnown = f->bankPostKnown;
        blk->exitValues = f->bankPostValues;
    }
    blocks[0]->entryKnown = f->bankPostKnown;
    blocks[0]->entryValues = f->bankPostValues;
    // A round settles the states when no exit moved and every block's entry
    // is the one its code was last measured with: the states then describe
    // the code that the final run writes.
    bool settled = false;
    for (int round = 0; round < 5; ++round) {
        bool changed = false;
        bool remeasure = false;
        for (size_t i = 0; i < blocks.size(); ++i) {
            FlowBlock *blk = blocks[i];
            uint32_t known = 0;
            uint32_t values = 0;
            if (i == 0) {
                known = f->bankPostKnown;
                values = f->bankPostValues;
            } else {
                bool first = true;
                for (FlowBlock *p : blk->preds) {
                    if (first) {
                        known = p->exitKnown;
                        values = p->exitValues;
                        first = false;
                    } else {
                        known = bankCommonKnown(known, values, p->exitKnown, p->exitValues);
                    }
                }
                values &= known;
            }
            blk->entryKnown = known;
            blk->entryValues = values;
            if (measured[i] != std::make_pair(known, values)) {
                remeasure = true;
            }
            uint32_t exitKnown = blk->ownKnown | (known & blk->unchanged);
            uint32_t exitValues = blk->ownValues | (values & known & blk->unchanged);
            if (exitKnown != blk->exitKnown || exitValues != blk->exitValues) {
                blk->exitKnown = exitKnown;
                blk->exitValues = exitValues;
                changed = true;
            }
        }
        if (!changed && !remeasure) {
            settled = true;
            break;
        }
        genFunctionCodeFor(f, 1);
        for (size_t i = 0; i < blocks.size(); ++i) {
            measured[i] = {blocks[i]->entryKnown, blocks[i]->entryValues};
        }
    }
    if (!settled) {
        // The rounds ran out while the states still moved: what a block's
        // entry promises may be more than its predecessors leave. Every
        // block after the first then assumes nothing, which is true
        // whatever reaches it, and the function is measured once more.
        for (size_t i = 1; i < blocks.size(); ++i) {
            blocks[i]->entryKnown = 0;
            blocks[i]->entryValues = 0;
        }
        genFunctionCodeFor(f, 1);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i]->exitKnown != before[i].first || blocks[i]->exitValues != before[i].second) {
            wpp().bankStateChanged = true;
            break;
        }
    }
    uint32_t unchanged = blocks[0]->unchanged & ~f->bankPostKnown;
    for (FlowBlock *blk : blocks) {
        unchanged &= blk->unchanged;
    }
    f->bankUnchanged = unchanged;
    f->bankExitKnown = blocks.back()->exitKnown;
    f->bankExitValues = blocks.back()->exitValues;
}

void settleBankState(FuncInfo *info) {
    if (info != nullptr && banktracker().touched) {
        settleBankStateFor(info->func);
    }
}

void emitFrameOffsets(Symbol *f, int) {
    uint32_t levelBit = gen.curLevelMask;
    if (f->funcInfo == nullptr || (f->offsetsDone & levelBit)) {
        return;
    }
    f->locFlags &= ~LF_UNREACHED;
    // The registers the function's code uses, which its entry saves when it
    // is an interrupt function, stay as the last compilation found them.
    relayoutParams(f);
    if (f->autos.empty()) {
        f->offsetsDone |= levelBit;
        return;
    }
    int32_t offset = 0;
    if (f->locFlags & LF_REENTRANT) {
        for (Symbol *a : f->autos) {
            if ((a->locFlags & LF_IN_USE) == 0) {
                continue;
            }
            TypeNode *t = typeUnqual(a->type);
            int32_t align = static_cast<int32_t>(t != nullptr ? t->alignMask : 0);
            offset = (offset - static_cast<int32_t>(typeSize(a->type)) - align) & ~align;
            a->address = static_cast<uint32_t>(offset);
            asmPrintf(";;%s\toffset\t%d\n", asmNameOf(a), offset);
        }
        f->autoSize = static_cast<uint32_t>(-offset);
    } else {
        f->autoSize = 0;
    }
    f->offsetsDone |= levelBit;
}

namespace {

// Frame variables in the order their debug records and offsets take: arrival
// register, block level, declaration line, size, use count and serial, each
// the larger first.
bool frameVarBefore(Symbol *a, Symbol *b) {
    if (a->paramReg != b->paramReg) return a->paramReg > b->paramReg;
    if (a->blockLevel != b->blockLevel) return a->blockLevel > b->blockLevel;
    if (a->srcLine != b->srcLine) return a->srcLine > b->srcLine;
    uint32_t sa = typeSize(a->type), sb = typeSize(b->type);
    if (sa != sb) return sa > sb;
    if (a->useCount != b->useCount) return a->useCount > b->useCount;
    return a->serial > b->serial;
}

// The debug records inside a function's scope: its autos, its parameters and
// the local statics it uses.
void writeScopeRecords(Symbol *f) {
    std::vector<Symbol *> autos = f->autos;
    std::stable_sort(autos.begin(), autos.end(), frameVarBefore);
    for (Symbol *a : autos) {
        sdbWriteVar(a);
    }
    for (Symbol *p : f->params) {
        sdbWriteVar(p);
    }
    for (Symbol *s : f->localStatics) {
        if (s->useCount != 0 || ((s->locFlags & LF_INT_ACCESS) != 0 && s->blockLevel > 1)) {
            sdbWriteVar(s);
        }
    }
}

}  // namespace

// The non-volatile variables of a function's compiled-stack frame by their
// assembly names, for the removal of W reloads (none for a function whose
// frame is on the software stack).
namespace {

std::function<std::optional<FrameByte>(const std::string &)> frameVariables(const Symbol *f) {
    std::map<std::string, FrameByte> vars;
    if ((f->locFlags & LF_REENTRANT) == 0) {
        for (const std::vector<Symbol *> *list : {&f->params, &f->autos})
            for (const Symbol *s : *list) {
                if (s->region == nullptr || s->type == nullptr || typeArith(s->type) == AC_BIT || (typeQualBits(s->type) & 0x2) != 0) continue;
                vars[asmNameOf(s)] = FrameByte{s->region, s->address};
            }
    }
    // The temporaries lie apart from the function's other variables: an
    // area of their own.
    if ((f->locFlags & LF_REENTRANT) == 0 && f->autoArea != nullptr && f->autoArea->region != nullptr &&
        f->autoArea->asmName != nullptr)
        vars[f->autoArea->asmName] = FrameByte{f->autoArea, 0};
    return [vars = std::move(vars)](const std::string &name) -> std::optional<FrameByte> {
        const auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

// The argument areas a value built in the function's temporaries may be
// built in instead: those of the routines the function calls that lie in
// common memory or in the temporaries' bank, so that the bank selected for
// a temporary reaches them too. Not on Qel12, whose direct accesses select
// their bank in FSR.
ArgAreaTest argAreaTest(const Symbol *f, const Symbol *temps) {
    const PredicateHooks &h = predicateHooks();
    if (targetmodel().family == kQel12 || f->cgNode == nullptr || !h.symRegion) return nullptr;
    const RegionFacts where = h.symRegion(temps);
    if (!where.exists) return nullptr;
    std::set<std::string> reached;
    for (const CallEdge &e : f->cgNode->out) {
        const Symbol *c = e.to ? symForLevel(e.to->symbol, gen.curLevelMask) : nullptr;
        const Symbol *area = c && c != f ? c->paramArea : nullptr;
        if (area == nullptr || area->asmName == nullptr || area->locFlags & LF_REENTRANT) continue;
        const RegionFacts r = h.symRegion(area);
        if (r.exists && (r.bank == -1 || (where.bank >= 0 && r.bank == where.bank))) reached.insert(area->asmName);
    }
    return [reached = std::move(reached)](const std::string &name) { return reached.count(name) != 0; };
}

}  // namespace

void emitFunction(Symbol *f, int) {
    uint32_t levelBit = gen.curLevelMask;
    if ((f->locFlags & LF_REENTRANT) && f->emittedLevels != 0) {
        return;
    }
    if (f->funcInfo != nullptr && levelBit != 1 && (f->funcInfo->declLevelMask & levelBit) && f->emittedLevels != 0) {
        return;
    }
    if ((f->locFlags & LF_REENTRANT) == 0 && (typeQualBits(f->type) & 0x10) == 0) {
        for (uint32_t n = 1; n < 16; ++n) {
            if ((levelBit & (1u << n)) && (f->rootLevel & (1u << n))) {
                asmPrintf("\tglobal\tintlevel%u\n", n);
            }
        }
    }
    if ((f->emittedLevels & levelBit) || (f->locFlags & (LF_NO_CODE | LF_EXCLUDED)) || f->cgNode == nullptr ||
        (f->cgNode->flags & CGN_FUNCTION) == 0 || ((f->flags & 0x80) && (f->flags & 0x400))) {
        return;
    }
    f->emittedLevels |= levelBit;
    if (f->funcInfo == nullptr) {
        return;
    }
    emitGlobalDecl(f);
    for (Symbol *m : f->paramGroup) {
        if (m != f && (m->locFlags & LF_UNREACHED) == 0) {
            emitFunction(m, 0);
        }
    }
    if (f->labelName != nullptr && f->asmName != nullptr && std::strcmp(f->labelName, f->asmName) != 0) {
        funcParamSym(f);
        asmPrintf("\tglobal\t%s\n", f->labelName);
    }
    gen.curFunc = f;
    f->locFlags &= ~LF_UNREACHED;
    sdbWriteVar(f);
    if (gen.sdbFile != nullptr) {
        std::fputs("{\n", gen.sdbFile);
        writeScopeRecords(f);
    }
    regmodel().maxTempUse = 0;
    resetTemps();
    // The function's text is held back until it is complete: one larger
    // than a page is then cut into pieces that each fit a page.
    std::string text;
    const bool holdText = !asmwriter().dryRun && asmwriter().capture == nullptr;
    if (holdText) asmwriter().capture = &text;
    PsectSubject subject;
    subject.asmName = asmNameOf(f);
    subject.interruptFunc = (typeQualBits(f->type) & 0x10) != 0;
    subject.entryFallsThrough = interruptFallsThrough(f);
    subject.absolute = (f->flags & 0x80) != 0;
    subject.restartMark = (f->flags & SF_RESTART) != 0;
    asmwriter().curFunc = subject;
    asmwriter().haveCurFunc = true;
    ++asmwriter().textNumber;
    selectPsect(&subject, &psectTable[kRowText]);
    flushPsect(false);
    writeHeader(f);
    if (f->srcFile != nullptr) {
        gen.curSrcFile = f->srcFile;
        gen.curSrcLine = f->srcLine;
        emitLineDirective(f->srcLine, f->srcFile, true);
    }
    asmPrintf("\tglobal\t__size_of%s\n", asmNameOf(f));
    asmPrintf("\t__size_of%s\tequ\t__end_of%s-%s\n", asmNameOf(f), asmNameOf(f), asmNameOf(f));
    ExprNode *label = newOpNode0(OP_LABEL);
    label->left = newIdNode(f);
    setDry(false);
    genStatement(label);
    freeTree(label);
    checkFrameAutos(f);
    genFunctionCode(f->funcInfo, 0);
    if (gen.sdbFile != nullptr) {
        if (f->endLine != 0) {
            gen.curSrcLine = f->endLine;
        }
        sdbLineMarker();
        std::fprintf(gen.sdbFile, "} %ld\n", static_cast<long>(f->autoSize));
    }
    asmPrintf(";; =============== function %s ends ============\n\n", asmNameOf(f));
    lineAtEnd(f);
    asmPrintf("\tsignat\t%s,%u\n", asmNameOf(f), signatValue(f));
    // The code is written: the flow blocks and their statement trees go
    // before the text is worked over (for a long function they are the
    // larger part of the memory). A function that another interrupt level
    // may write again keeps them.
    FuncInfo *fi = f->funcInfo;
    const uint32_t levels = fi->declLevelMask | fi->pragmaLevelMask;
    if (!fi->blocks.empty() && ((f->locFlags & LF_REENTRANT) || (levels & (levels - 1)) == 0)) {
        fi->blocks.clear();
        fi->blocks.shrink_to_fit();
        fi->labelBlocks.clear();
        fi->labelAliases.clear();
        releaseFlowBlocks(funcFlow(f));
    }
    if (holdText) {
        asmwriter().capture = nullptr;
        PageSplitTarget target;
        target.family = targetmodel().family;
        target.romWords = targetmodel().romSize;
        target.banks = targetmodel().bankCount;
        if (gen.mFlags & MF_GLOBOPT) {
            const auto frame = frameVariables(f);
            text = dropWReloads(text, frame);
            text = clearZeroMasks(text, frame);
            const Symbol *temps = (f->locFlags & LF_REENTRANT) == 0 ? f->autoArea : nullptr;
            if (temps != nullptr && temps->asmName != nullptr)
                text = dropDeadTempStores(text, temps->asmName, argAreaTest(f, temps));
            // A parameter that arrives in W is stored at entry; where the
            // body reads it from W alone (the store followed by its reloads
            // dropped above), no path reads the stored byte.
            if ((f->locFlags & LF_REENTRANT) == 0)
                for (const Symbol *p : f->params)
                    if (p->paramReg != 0 && p->asmName != nullptr && frame(asmNameOf(p))) text = dropDeadTempStores(text, asmNameOf(p));
            text = clearZeroStores(text);
            text = dropPageReselects(text);
        }
        asmDirect(splitFunctionText(text, asmNameOf(f), target));
    }
    asmwriter().haveCurFunc = false;
    gen.curFunc = nullptr;
}
