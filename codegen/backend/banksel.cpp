#include "banksel.h"

#include <map>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "asmwriter.h"
#include "banktrack.h"
#include "exprnode.h"
#include "format.h"
#include "funcentry.h"
#include "funcsyms.h"
#include "genmar.h"
#include "icode.h"
#include "matcher.h"
#include "predicates.h"
#include "regions.h"
#include "symtypes.h"
#include "targetmem.h"

namespace {

bool dry() { return gen.dryRun || asmwriter().dryRun; }

// Straight output: after the pending psect, never through the line buffer.
void out(std::string_view text) {
    if (dry()) return;
    flushPsect(false);
    asmDirect(text);
}

bool isBitSym(const Symbol *s) { return s && s->type && typeArith(s->type) == AC_BIT; }

const char *nameOf(const Symbol *s) { return s->asmName ? s->asmName : s->name ? s->name : ""; }

// One tracked bit: written unless known to hold the wanted value already.
void selectBit(uint32_t mask, bool want, std::string_view line) {
    if (!(bankKnown(mask) && (bankValue(mask) != 0) == want)) out(line);
    bankSetBits(mask, want ? mask : 0);
}

// The byte address of an absolute object that a node names, or -1.
long namedAbsAddress(const ExprNode *node) {
    if (!node || node->op != OP_ID || !node->sym || !(node->sym->flags & 0x80)) return -1;
    uint32_t a = node->sym->address;
    return isBitSym(node->sym) ? a / 8 : a;
}

const MemoryRegion *regionOf(const Symbol *s) { return s ? s->region : nullptr; }

// The tag of an object whose bank the assembler chooses. An object with no
// tag of its own gets one for this run (from 2048 upwards, one per object),
// so that selecting it twice in a row writes one banksel: a second banksel
// after a skip instruction would be half skipped.
int tagOf(const Symbol *s) {
    EntryFacts &f = entryfacts();
    if (int tag = f.bankTag ? f.bankTag(s) : 0) return tag;
    static std::map<const Symbol *, int> own;
    if (!s) return 0;
    if (auto it = own.find(s); it != own.end()) return it->second;
    constexpr int kFirstOwnTag = 2048, kLastOwnTag = 4095;
    if (kFirstOwnTag + static_cast<int>(own.size()) > kLastOwnTag) return 0;
    const int tag = kFirstOwnTag + static_cast<int>(own.size());
    own.emplace(s, tag);
    return tag;
}

void selectQel12(int b) {
    unsigned banks = targetmodel().bankCount;
    selectBit(0x20, b & 1, fmt(b & 1 ? "\tbsf\tfsr,5\t;FSR5=1, select bank%d\n" : "\tbcf\tfsr,5\t;FSR5=0, select bank%d\n", b));
    if (banks > 2)
        selectBit(0x40, b & 2, fmt(b & 2 ? "\tbsf\tfsr,6\t;FSR6=1, select bank%d\n" : "\tbcf\tfsr,6\t;FSR6=0, select bank%d\n", b));
    if (banks > 4)
        selectBit(0x80, b & 4, fmt(b & 4 ? "\tbsf\tfsr,7\t;FSR7=1, select bank%d\n" : "\tbcf\tfsr,7\t;FSR7=0, select bank%d\n", b));
}

void selectQel14(const ExprNode *node, int b) {
    long a = namedAbsAddress(node);
    if (a >= 2 && a <= 4) return;
    selectBit(0x20, b & 1,
              fmt(b & 1 ? "\tbsf\tstatus, 5\t;RP0=1, select bank%d\n" : "\tbcf\tstatus, 5\t;RP0=0, select bank%d\n", b));
    if (targetmodel().bankCount > 2)
        selectBit(0x40, b & 2,
                  fmt(b & 2 ? "\tbsf\tstatus, 6\t;RP1=1, select bank%d\n" : "\tbcf\tstatus, 6\t;RP1=0, select bank%d\n", b));
}

void selectQel14E(const ExprNode *node, int b) {
    long a = namedAbsAddress(node);
    if (a >= 2 && a <= 11) return;
    uint32_t want = static_cast<uint32_t>(b) & 0x1f;
    if (!(bankKnown(0x1f) && bankValue(0x1f) == want)) out(fmt("\tmovlb %d\t; select bank%d\n", b, b));
    bankSetBits(0x1f, want);
}

ExprNode *skipTo(ExprNode *n, std::initializer_list<uint32_t> ops) {
    while (n && n->left && std::find(ops.begin(), ops.end(), n->op) != ops.end()) n = n->left;
    return n;
}

}  // namespace

EntryFacts &entryfacts() {
    static EntryFacts f;
    return f;
}

Symbol *autoAreaOf(Symbol *func) {
    EntryFacts &f = entryfacts();
    return !func ? nullptr : f.autoArea ? f.autoArea(func) : funcAutoSym(func);
}

Symbol *paramAreaOf(Symbol *func) {
    EntryFacts &f = entryfacts();
    return !func ? nullptr : f.paramArea ? f.paramArea(func) : funcParamSym(func);
}

void bankForgetAll() { bankForget(kBankBitsAll); }

void selectFrameArea(Symbol *area, int b) {
    if (b == kBankAssembler && area) {
        ExprNode *id = newIdNode(area);
        bankSelect(id, b);
        freeNode(id);
        return;
    }
    bankSelect(nullptr, b);
}

// In bank b the bank bits are stripped with the bank base; in a bank left to
// the assembler the address is masked to the offset within the bank.
std::string frameOperandText(Symbol *area, int offset, int b) {
    const char *name = area ? nameOf(area) : "";
    TargetModel &m = targetmodel();
    unsigned bankSize = m.family == kQel12 ? 32 : 128;
    if (b > 0) return fmt("(%s+%d)^0%Xh", name, offset, static_cast<unsigned>(b) * bankSize);
    if (b == kBankAssembler && m.bankCount > 1) return fmt("(%s+%d)&0%Xh", name, offset, bankSize - 1);
    return fmt("(%s+%d)", name, offset);
}

int bankOfAddress(uint32_t address) { return addressBank(address, false); }

int bankOfSymbol(const Symbol *sym) { return addressBank(sym ? sym->address : 0, isBitSym(sym)); }

void bankSelect(ExprNode *node, int b) {
    if (b == kBankAssembler) {
        // The object named by the operand: a byte at an offset in it is
        // reached through its address (the argument bytes of a callee in
        // another module, a member of an object placed by the assembler).
        node = skipTo(node, {OP_ADDR, OP_ADD, OP_DEREF, OP_BITFIELD});
        if (!node || node->op != OP_ID || !node->sym) return;
        uint32_t tag = static_cast<uint32_t>(tagOf(node->sym)) << 20;
        // An object without a tag is never taken as selected already.
        if (tag && bankKnown(kBankTagBits) && bankValue(kBankTagBits) == tag) return;
        out(fmt("\tbanksel\t%s\n", nameOf(node->sym)));
        bankForget(0xff);
        if (tag) bankSetBits(kBankTagBits, tag);
        else bankForget(kBankTagBits);
        return;
    }
    if (b < -1) return;
    bankForget(kBankTagBits);
    if (b == kBankAny || targetmodel().bankCount <= 1) return;
    switch (targetmodel().family) {
    case kQel12: selectQel12(b); break;
    case kQel14: selectQel14(node, b); break;
    case kQel14E: selectQel14E(node, b); break;
    default: break;
    }
}

void selectIrpBank(int b) {
    if (targetmodel().bankCount <= 1 || b == kBankAny || b == kBankAssembler) return;
    bool want = (b & 2) != 0;
    selectBit(0x100, want, fmt("\tb%cf\tstatus, 7\t;select IRP bank%d\n", want ? 's' : 'c', b));
}

void preloadFsrBank(int b) {
    if (b != kBankAny && targetmodel().bankCount > 1 && b / 2 != 0)
        out(fmt("\tmovlw %d\t; select bank%d/%d\n", b / 2, b, b + 1));
}

void setFsrHigh(ExprNode *node, int level, int b) {
    if (dry()) return;
    // `level` counts the node's rules from 0; the operand register is
    // asked for by its 1-based position.
    bool fsr0 = node && level >= 0 && level < 9 && operandRegLevel(node, level + 1) == kRegFsr0;
    const char *reg = fsr0 ? "fsr0h" : "fsr1h";
    if (b == kBankAny || targetmodel().bankCount <= 1 || b / 2 == 0) out(fmt("\tclrf %s\t\n", reg));
    else out(fmt("\tmovwf %s\t\n", reg));
}

int objectBank(ExprNode *node) {
    node = skipTo(node, {OP_ADDR, OP_ADD, OP_DEREF, OP_BITFIELD});
    if (!node) return kBankAssembler;
    if (node->op == OP_CALL) {
        Symbol *callee = node->callee ? node->callee : node->left ? node->left->sym : nullptr;
        Symbol *p = paramAreaOf(callee);
        const MemoryRegion *r = regionOf(p);
        return r ? r->bank : kBankAssembler;
    }
    if (node->op == OP_ID && node->sym) {
        Symbol *s = node->sym;
        if ((s->locFlags & 0xf) == 6) return kBankAny;
        if (s->flags & 0x10000) return kBankAssembler;
        if (s->flags & 0x80) {
            uint32_t byteAddr = isBitSym(s) ? s->address / 8 : s->address;
            if (byteAddr == 11) return kBankAny;
            return bankOfSymbol(s);
        }
        const MemoryRegion *r = regionOf(s);
        return r ? r->bank : kBankAssembler;
    }
    return kBankAssembler;
}

int targetBank(ExprNode *node) {
    node = skipTo(node, {OP_ADD, OP_BITFIELD});
    if (!node) return kBankAssembler;
    if (node->op == OP_CONST) return node->value >> 7;
    if (node->op == OP_ADDR) return objectBank(node);
    uint32_t c = 0;
    PredicateHooks &h = predicateHooks();
    if (node->targets && h.targetFlags && h.targetFlags(node, c)) {
        if ((c & 0x3ffff) == 0x20000) return kBankAny;
        uint32_t low = c & 0x1ffff;
        if (low && !(low & (low - 1))) {
            int k = __builtin_ctz(low);
            if (k < 16) return 2 * k;
        }
        if (c & 0x200000) return 0;
    }
    Symbol *s = node->sym;
    if (!s) return kBankAssembler;
    if (s->storage == 1 || s->storage == 2 || (s->flags & 0x8000)) return entrystate().frameBank;
    TypeNode *t = typeUnqual(s->type);
    if (!t || (t->kind != TK_STRUCT && t->kind != TK_ARRAY)) return kBankAssembler;
    const MemoryRegion *r = regionOf(s);
    if (!r) return kBankAssembler;
    return r->bank <= 31 ? r->bank : kBankAssembler;
}

int operandBank(ExprNode *node, int level) {
    while (node) {
        unsigned g = level > 0 && level <= 9 ? operandRegLevel(node, level) : 0;
        if (g > 43) return entrystate().frameBank;
        if (node->op == OP_CONV && node->left) {
            node = node->left;
            level = node->ruleCount;
            continue;
        }
        unsigned x = level > 0 && level <= 9 ? static_cast<unsigned>(ruleRegAt(node, level - 1)) : 0;
        if (g == 0 || x == 32 || node->op == OP_CALL) return objectBank(node);
        return kBankAny;
    }
    return kBankAssembler;
}

// ---- RAM clear and initialise code ----

bool regionIsCommon(const RamRegionView &r) {
    auto startsNoCase = [&](std::string_view p) {
        if (r.name.size() < p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(r.name[i])) != p[i]) return false;
        return true;
    };
    return startsNoCase("COMMON") || startsNoCase("BITCOMMON");
}

namespace {

unsigned bitsNeeded(uint32_t v) {
    unsigned n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

unsigned pageBits() {
    uint32_t rom = targetmodel().romSize;
    return bitsNeeded(rom ? (rom - 1) >> 11 : 0);
}

const char *suffixOf(const RamRegionView &r) { return r.bitsPerUnit == 1 ? "/8" : ""; }

// The shared routine pays off when one region costs more than limit +
// threshold, or the costs above the threshold add up to more than limit.
bool routineWanted(const std::vector<std::pair<const RamRegionView *, uint32_t>> &costs, uint32_t t, uint32_t l) {
    uint32_t sum = 0;
    for (const auto &[r, c] : costs) {
        if (c > l + t) return true;
        if (c > t) sum += c - t;
    }
    return sum > l;
}

bool anyLinear(const std::vector<RamRegionView> &regions, bool clear) {
    for (const RamRegionView &r : regions)
        if (r.linear && (clear ? r.clearBytes : r.initBytes)) return true;
    return false;
}

// The program's module clears and initialises RAM in cinit, which ends with
// the jump to _main. A library module's part of cinit would come after that
// jump, so it clears and initialises its own objects in init, which runs
// from the reset vector into end_init before the program's cinit; it calls
// no shared routine (the program's module defines those) and leaves bank 0
// selected, as reset does.
const char *psectLine(int family) {
    if (gen.libraryModule) return family == kQel12 ? "psect init,class=ENTRY,delta=2\n" : "psect init,class=CODE,delta=2\n";
    return family == kQel12 ? "psect cinit,class=ENTRY,delta=2\n" : "psect cinit,class=CODE,delta=2\n";
}

// Names the start of a psect in the start-up code: a library module's psect
// labels are its own.
std::string globalPsectLabel(const char *name) { return gen.libraryModule ? std::string() : fmt("\tglobal __p%s\n", name); }

void writeClearRoutine(int family, bool linear) {
    const char *head = "global clear_ram\n;\tCalled with FSR containing the base address, and\n;\tW with the last address+1\n"
                       "clear_ram:\n\tclrwdt\t\t\t;clear the watchdog before getting into this loop\nclrloop:\n"
                       "\tclrf\tindf\t\t;clear RAM location pointed to by FSR\n\tincf\tfsr,f\t\t;increment pointer\n"
                       "\txorwf\tfsr,w\t\t;XOR with final address\n";
    const char *tail = "\tbtfsc\tstatus,2\t;have we reached the end yet?\n\tretlw\t0\t\t;all done for this memory range, return\n"
                       "\txorwf\tfsr,w\t\t;XOR again to restore value\n\tgoto\tclrloop\t\t;do the next byte\n";
    switch (family) {
    case kQel12:
        out("psect clrtext,class=ENTRY,delta=2\n");
        out(std::string(head) + "\tandlw\t1Fh\t\t;Test low bits only\n" + tail);
        break;
    case kQel14:
        out("psect clrtext,class=CODE,delta=2\n");
        out(std::string(head) + tail);
        break;
    case kQel14E:
        if (linear)
            out("psect clrtext,class=CODE,delta=2\nglobal clear_ram\n;\tCalled with FSR0 containing the base address, and\n"
                ";\tbtemp/btemp+1 has the size to clear\nclear_ram:\n\tclrwdt\t\t\t;clear the watchdog before getting into this loop\n"
                "clrloop:\n\tclrf\tindf0\t\t;clear RAM location pointed to by FSR\n\taddfsr\t0,1\n\tmovlw\t1\n\tsubwf\tbtemp,f\n"
                "\tmovlw\t0\n\tsubwfb btemp+1,f\n\tmovf btemp+1,w\n\tiorwf btemp,w\n\tskipz\n\tgoto clrloop\t;have we reached the end yet?\n"
                "\tretlw\t0\t\t;all done for this memory range, return\n");
        else
            out("psect clrtext,class=CODE,delta=2\nglobal clear_ram\n;\tCalled with FSR0 containing the base address, and\n"
                ";\tWREG with the size to clear\nclear_ram:\n\tclrwdt\t\t\t;clear the watchdog before getting into this loop\n"
                "clrloop:\n\tclrf\tindf0\t\t;clear RAM location pointed to by FSR\n\taddfsr\t0,1\n"
                "\tdecfsz wreg\t\t;Have we reached the end of clearing yet?\n\tgoto clrloop\t;have we reached the end yet?\n"
                "\tretlw\t0\t\t;all done for this memory range, return\n");
        break;
    default: break;
    }
}

// Where the initialise loop keeps the address after the data: Qel12 has
// eight temporaries and uses one of them; on Qel14 the common region keeps
// the byte below btemp free for it (the target memory model), and a chip
// without common RAM, whose btemp lies at the lowest offset that is RAM in
// every bank, the byte above it in bank 0 (the layout reserves it there).
const char *initEndByte(int family) {
    if (family == kQel12) return "btemp+2";
    return family == kQel14 && targetmodel().btempNeedsBank0 == 1 ? "btemp+2" : "btemp-1";
}

void writeInitRoutine(int family, bool linear) {
    asmwriter().usesBtemp = true;
    // The fetch returns with the page bits of the initial values' page, which
    // need not be this routine's: the jump back to the loop selects its page.
    const std::string initRam = fmt(
        "global init_ram\n;Called with:\n;\thigh address of idata address in btemp \n;\tlow address of idata address in btemp+1 \n"
        ";\tlow address of data in FSR\n;\thigh address + 1 of data in %s\ninit_ram:\n\tfcall init_fetch\n\tmovwf indf,f\n"
        "\tincf fsr,f\n\tmovf fsr,w\n\txorwf %s,w\n\tbtfsc status,2\n\tretlw 0\n\tincf btemp+1,f\n\tbtfsc status,2\n"
        "\tincf btemp,f\n\tljmp init_ram\n",
        initEndByte(family), initEndByte(family));
    switch (family) {
    case kQel12:
        out("global btemp\npsect inittext,class=ENTRY,delta=2\n");
        out("global init_fetch,btemp\n;\tCalled with low address in FSR and high address in W\ninit_fetch:\n\tbcf status,5\n"
            "btfsc (btemp)&07Fh,0\nbsf status,5\n\tbcf status,6\nbtfsc (btemp)&07Fh,1\nbsf status,6\n\tmovf btemp+1,w\n\tmovwf pc\n");
        out(initRam.c_str());
        break;
    case kQel14:
        out("global btemp\npsect inittext,class=CODE,delta=2\n");
        out("global init_fetch,btemp\n;\tCalled with low address in FSR and high address in W\ninit_fetch:\n\tmovf btemp,w\n"
            "\tmovwf pclath\n\tmovf btemp+1,w\n\tmovwf pc\n");
        out(initRam.c_str());
        break;
    case kQel14E:
        out("psect inittext,class=CODE,delta=2\n");
        if (linear)
            out("global init_ram,btemp\ninit_ram:\n\tmovwf btemp,f\ninitloop:\n\tmoviw fsr0++\n\tmovwi fsr1++\n\tmovlw 1\n"
                "subwf btemp,f\nmovlw 0\nsubwfb btemp+1,f\n\tmovf btemp+1,w\n\tiorwf btemp,w\n\tskipz\n\tgoto initloop\n\tretlw 0\n");
        else
            out("global init_ram,btemp\ninit_ram:\n\tmovwf btemp,f\ninitloop:\n\tmoviw fsr0++\n\tmovwi fsr1++\n"
                "\tdecfsz btemp\n\tgoto initloop\n\tretlw 0\n");
        break;
    default: break;
    }
}

}  // namespace

void writeClearCode(int family, const std::vector<RamRegionView> &regions) {
    if (family < kQel12 || family > kQel14E) return;
    unsigned pb = pageBits();
    bool linear = family == kQel14E && anyLinear(regions, true);
    uint32_t t = family == kQel14E ? (linear ? 10 : 7) : 3 + 2 * pb;
    uint32_t l = family == kQel14E ? (linear ? 12 : 6) : 8;
    std::vector<std::pair<const RamRegionView *, uint32_t>> costs;
    for (const RamRegionView &r : regions) {
        if (!r.clearBytes) continue;
        uint32_t c = r.clearBytes + (regionIsCommon(r) ? 0 : 1);
        costs.emplace_back(&r, family == kQel14 ? r.clearBytes : c);
    }
    bool routine = !gen.libraryModule && routineWanted(costs, t, l);
    if (routine) writeClearRoutine(family, linear);
    for (const auto &[rp, cost] : costs) {
        const RamRegionView &r = *rp;
        if (!psectNameSeen(r.bssName) && !(family == kQel14E && r.linear)) continue;
        const char *bss = r.bssName.c_str(), *sfx = suffixOf(r);
        uint32_t n = r.clearBytes;
        bool common = regionIsCommon(r);
        out(fmt("; Clear objects allocated to %s\n", r.name.c_str()));
        out(psectLine(family));
        if (family == kQel14E) out(globalPsectLabel(bss));
        if (routine && cost > t) {
            switch (family) {
            case kQel12:
                out(fmt("\tmovlw\t__p%s\n\tmovwf\tfsr\n\tmovlw\t((__p%s%s)+0%Xh)&0xFF\n\tfcall\tclear_ram\n", bss, bss, sfx, n));
                bankForget(0xe0);
                break;
            case kQel14:
                if (!common) selectIrpBank(r.start >= 0x100 ? 2 : 0);
                out(fmt("\tmovlw\tlow(__p%s%s)\n\tmovwf\tfsr\n\tmovlw\tlow((__p%s%s)+0%Xh)\n\tfcall\tclear_ram\n", bss, sfx, bss,
                        sfx, n));
                break;
            default:
                if (linear) {
                    asmwriter().usesBtemp = true;
                    out(fmt("\tmovlw\tlow(__p%s%s)\n\tmovwf\tfsr0l\n\tmovlw\thigh(__p%s%s)\n\tmovwf\tfsr0h\n\tmovlw\tlow(0%Xh)\n"
                            "\tmovwf\tbtemp\n\tmovlw\thigh(0%Xh)\n\tmovwf\tbtemp+1\n\tfcall\tclear_ram\n",
                            bss, sfx, bss, sfx, n, n));
                } else {
                    out(fmt("\tmovlw\tlow(__p%s%s)\n\tmovwf\tfsr0l\n\tmovlw\thigh(__p%s%s)\n\tmovwf\tfsr0h\n\tmovlw\t0%Xh\n"
                            "\tfcall\tclear_ram\n",
                            bss, sfx, bss, sfx, n));
                }
                break;
            }
            continue;
        }
        if (!common) bankSelect(nullptr, bankOfAddress(r.start));
        const char *mask = family == kQel12 ? "01Fh" : "07Fh";
        for (uint32_t i = 0; i < n; ++i) out(fmt("\tclrf\t((__p%s%s)+%u)&%s\n", bss, sfx, i, mask));
    }
}

void writeInitCode(int family, const std::vector<RamRegionView> &regions) {
    if (family < kQel12 || family > kQel14E) return;
    unsigned pb = pageBits();
    bool linear = family == kQel14E && anyLinear(regions, false);
    uint32_t t = family == kQel14E ? (linear ? 10 : 7) : 8 + 2 * pb;
    uint32_t l = family == kQel14E ? (linear ? 13 : 11) : family == kQel12 ? 18 + 2 * pb : 14 + 2 * pb;
    std::vector<const RamRegionView *> list;
    for (const RamRegionView &r : regions) {
        if (!r.initBytes) continue;
        if (!psectNameSeen(r.dataName) || !psectNameSeen(r.idataName)) continue;
        list.push_back(&r);
    }
    if (family == kQel14)
        std::stable_sort(list.begin(), list.end(), [](const RamRegionView *a, const RamRegionView *b) {
            if (a->bank != b->bank) return a->bank > b->bank;
            return a->serial < b->serial;
        });
    std::vector<std::pair<const RamRegionView *, uint32_t>> costs;
    for (const RamRegionView *r : list)
        costs.emplace_back(r, family == kQel14 ? r->initBytes : r->initBytes + (regionIsCommon(*r) ? 0 : 1));
    bool routine = !gen.libraryModule && routineWanted(costs, t, l);
    if (routine) writeInitRoutine(family, linear);
    for (const auto &[rp, cost] : costs) {
        const RamRegionView &r = *rp;
        const char *idata = r.idataName.c_str(), *data = r.dataName.c_str();
        uint32_t n = r.initBytes;
        bool common = regionIsCommon(r);
        out(fmt("; Initialize objects allocated to %s\n", r.name.c_str()));
        if (family == kQel14E) out(globalPsectLabel(idata) + globalPsectLabel(data) + psectLine(family));
        bool call = routine && (family == kQel14 ? !common && n > t : cost > t);
        if (call) {
            switch (family) {
            case kQel12:
                out(fmt("psect cinit,class=ENTRY,delta=2\nglobal init_ram, __p%s\n", idata));
                // The loop ends when FSR reaches the address after the data.
                out(fmt("\tmovlw low(__p%s+%u)\n\tmovwf %s,f\n\tmovlw high(__p%s)\n\tmovwf btemp,f\n\tmovlw low(__p%s)\n"
                        "\tmovwf btemp+1,f\n\tmovlw __p%s\n\tmovwf fsr,f\n\tfcall init_ram\n",
                        data, n, initEndByte(family), idata, idata, data));
                bankForget(0xe0);
                break;
            case kQel14:
                out(fmt("psect cinit,class=CODE,delta=2\nglobal init_ram, __p%s\n", idata));
                selectIrpBank(r.start + r.clearBytes >= 0x100 ? 2 : 0);
                // Without common RAM the loop's bytes lie in bank 0 only.
                if (targetmodel().btempNeedsBank0) bankSelect(nullptr, 0);
                out(fmt("\tmovlw low(__p%s+%u)\n\tmovwf %s,f\n\tmovlw high(__p%s)\n\tmovwf btemp,f\n\tmovlw low(__p%s)\n"
                        "\tmovwf btemp+1,f\n\tmovlw low(__p%s)\n\tmovwf fsr,f\n\tfcall init_ram\n",
                        data, n, initEndByte(family), idata, idata, data));
                break;
            default:
                out(fmt("\tmovlw low(__p%s)\n\tmovwf fsr0l\n\tmovlw high(__p%s)|80h\n\tmovwf fsr0h\n", idata, idata));
                if (linear)
                    out(fmt("\tmovlw low(__p%s)\n\tmovwf fsr1l\n\tmovlw high(__p%s)\n\tmovwf fsr1h\n\tmovlw high(0%Xh)\n"
                            "\tmovwf btemp+1\n\tmovlw low(0%Xh)\n\tfcall init_ram\n",
                            data, data, n, n));
                else
                    out(fmt("\tmovlw low(__p%s)\n\tmovwf fsr1l\n\tmovlw high(__p%s)\n\tmovwf fsr1h\n\tmovlw 0%Xh\n\tfcall init_ram\n",
                            data, data, n));
                break;
            }
            continue;
        }
        if (family != kQel14E) out(globalPsectLabel(idata) + psectLine(family));
        if (!common) bankSelect(nullptr, bankOfAddress(r.start + r.clearBytes));
        const char *pair = family == kQel12 ? "\tfcall\t__p%s+%d\t\t;fetch initializer\n\tmovwf\t__p%s+%d&01fh\n"
                                            : "\tfcall\t__p%s+%d\t\t;fetch initializer\n\tmovwf\t__p%s+%d&07fh\t\t\n";
        for (uint32_t i = 0; i < n; ++i) out(fmt(pair, idata, i, data, i));
    }
}
