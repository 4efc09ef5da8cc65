// Bank selection, the RAM clear and initialise code, function entry and
// return, the hardware-stack check, data definitions and pointer classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "alert.h"
#include "asmwriter.h"
#include "banksel.h"
#include "banktrack.h"
#include "datadef.h"
#include "exprnode.h"
#include "funcentry.h"
#include "genmar.h"
#include "icode.h"
#include "mktype.h"
#include "predicates.h"
#include "regions.h"
#include "datalayout.h"
#include "regmodel.h"
#include "targetmem.h"
#include "testsupport.h"

namespace {

std::map<const Symbol *, Symbol *> &autoAreas() {
    static std::map<const Symbol *, Symbol *> m;
    return m;
}
std::map<const Symbol *, Symbol *> &paramAreas() {
    static std::map<const Symbol *, Symbol *> m;
    return m;
}

// Output of the writer to memory; every piece of state the code here reads
// starts fresh.
class EntryTest : public testing::Test {
protected:
    void SetUp() override {
        gen_reset();
        asmwriter_reset();
        targetmodel_reset();
        entrystate_reset();
        entryfacts() = EntryFacts{};
        predicateHooks() = PredicateHooks{};
        autoAreas().clear();
        paramAreas().clear();
        bankForget(kBankBitsAll);
        alert_set_limit(UINT32_MAX);
        f_ = open_memstream(&buf_, &size_);
        asmwriter().out = f_;
    }
    void TearDown() override {
        asmwriter_reset();
        std::fclose(f_);
        std::free(buf_);
    }
    // The text written since the last call.
    std::string take() {
        std::fflush(f_);
        std::string all(buf_, size_);
        std::string fresh = all.substr(seen_);
        seen_ = all.size();
        return fresh;
    }
    void chip(int family, unsigned banks, unsigned rom = 2048, unsigned stack = 8) {
        TargetModel &m = targetmodel();
        m.family = family;
        m.bankCount = banks;
        m.romSize = rom;
        m.hwStackDepth = stack;
        asmwriter().family = family;
        asmwriter().bankCount = banks;
    }
    Symbol *sym(const char *name) {
        store_.push_back(std::make_unique<Symbol>());
        Symbol *s = store_.back().get();
        s->name = s->asmName = name;
        s->serial = static_cast<uint32_t>(store_.size());
        return s;
    }
    MemoryRegion *place(Symbol *s, int bank, int space = 1, unsigned flags = 0, const char *name = "BANK") {
        regions_.push_back(std::make_unique<MemoryRegion>());
        MemoryRegion *r = regions_.back().get();
        r->bank = bank;
        r->space = space;
        r->flags = flags;
        r->name = name;
        s->region = r;
        return r;
    }

private:
    char *buf_ = nullptr;
    size_t size_ = 0;
    size_t seen_ = 0;
    FILE *f_ = nullptr;
    std::vector<std::unique_ptr<Symbol>> store_;
    std::vector<std::unique_ptr<MemoryRegion>> regions_;
};

// ---- bank selection ----

TEST_F(EntryTest, BankSelectionWritesOnlyTheBitsThatDiffer) {
    struct Case {
        int family;
        unsigned banks;
        int from;  // -1: nothing known
        int to;
        const char *text;
    };
    const Case cases[] = {
        {kQel14, 4, 1, 1, ""},
        {kQel14, 4, 1, 3, "\tbsf\tstatus, 6\t;RP1=1, select bank3\n"},
        {kQel14, 4, -1, 2, "\tbcf\tstatus, 5\t;RP0=0, select bank2\n\tbsf\tstatus, 6\t;RP1=1, select bank2\n"},
        {kQel14, 2, -1, 1, "\tbsf\tstatus, 5\t;RP0=1, select bank1\n"},
        {kQel14, 1, -1, 0, ""},
        {kQel12, 2, -1, 1, "\tbsf\tfsr,5\t;FSR5=1, select bank1\n"},
        {kQel12, 8, 0, 5, "\tbsf\tfsr,5\t;FSR5=1, select bank5\n\tbsf\tfsr,7\t;FSR7=1, select bank5\n"},
        {kQel14E, 13, 4, 4, ""},
        {kQel14E, 13, 4, 12, "\tmovlb 12\t; select bank12\n"},
        {kQel14, 4, -1, kBankAny, ""},
    };
    for (const Case &c : cases) {
        chip(c.family, c.banks);
        bankForget(kBankBitsAll);
        if (c.from >= 0) {
            bankSelect(nullptr, c.from);
            take();
        }
        bankSelect(nullptr, c.to);
        EXPECT_EQ(take(), c.text) << "family " << c.family << " from " << c.from << " to " << c.to;
    }
}

TEST_F(EntryTest, DryRunMovesTheTrackerWithoutOutput) {
    chip(kQel14, 4);
    gen.dryRun = true;
    bankSelect(nullptr, 3);
    gen.dryRun = false;
    EXPECT_EQ(take(), "");
    bankSelect(nullptr, 3);
    EXPECT_EQ(take(), "");
    bankSelect(nullptr, 1);
    EXPECT_EQ(take(), "\tbcf\tstatus, 6\t;RP1=0, select bank1\n");
}

TEST_F(EntryTest, RegistersOfEveryBankNeedNoSelection) {
    TypeNode byte = mkType(TK_BASIC, 1, AC_UNSIGNED, 0, 0, nullptr, "uc");
    Symbol *wreg = sym("_WREG");
    wreg->type = &byte;
    wreg->flags = 0x80;
    wreg->address = 9;
    ExprNode *id = newIdNode(wreg);
    chip(kQel14E, 13);
    bankSelect(id, 5);
    EXPECT_EQ(take(), "");
    EXPECT_EQ(objectBank(id), 0);
    wreg->address = 3;  // status on Qel14
    chip(kQel14, 4);
    bankSelect(id, 1);
    EXPECT_EQ(take(), "");
    wreg->address = 11;  // intcon
    EXPECT_EQ(objectBank(id), kBankAny);
    freeNode(id);
}

TEST_F(EntryTest, BankselByNameIsSkippedForTheSameTag) {
    chip(kQel14, 4);
    entryfacts().bankTag = [](const Symbol *s) { return s->name[1] == 'a' ? 1 : s->name[1] == 'b' ? 2 : 0; };
    Symbol *a = sym("_a"), *b = sym("_b"), *u = sym("_u");
    ExprNode *na = newIdNode(a), *nb = newIdNode(b), *nu = newIdNode(u);
    bankSelect(na, kBankAssembler);
    EXPECT_EQ(take(), "\tbanksel\t_a\n");
    bankSelect(na, kBankAssembler);
    EXPECT_EQ(take(), "");
    bankSelect(nb, kBankAssembler);
    EXPECT_EQ(take(), "\tbanksel\t_b\n");
    // A selection by number in between makes the name selection count again.
    bankSelect(nullptr, 0);
    take();
    bankSelect(nb, kBankAssembler);
    EXPECT_EQ(take(), "\tbanksel\t_b\n");
    // An object without a tag of its own gets one for the run: selected
    // twice in a row it is written once, and another object is selected.
    bankSelect(nu, kBankAssembler);
    bankSelect(nu, kBankAssembler);
    EXPECT_EQ(take(), "\tbanksel\t_u\n");
    bankSelect(na, kBankAssembler);
    EXPECT_EQ(take(), "\tbanksel\t_a\n");
    freeNode(na);
    freeNode(nb);
    freeNode(nu);
}

TEST_F(EntryTest, ObjectAndTargetBanks) {
    chip(kQel14, 4);
    TypeNode byte = mkType(TK_BASIC, 1, AC_UNSIGNED, 0, 0, nullptr, "uc");
    TypeNode arr = mkType(TK_ARRAY, 0, 0, 0, 4, &byte, nullptr);
    Symbol *x = sym("_x"), *decl = sym("_d"), *reg = sym("_r"), *absb = sym("_p"), *table = sym("_t");
    x->type = decl->type = reg->type = absb->type = &byte;
    table->type = &arr;
    place(x, 2);
    place(table, 3);
    decl->flags = 0x10000;
    reg->locFlags = 6;
    absb->flags = 0x80;
    absb->address = 0x1A0;
    ExprNode *n = newIdNode(x);
    EXPECT_EQ(objectBank(n), 2);
    n->sym = decl;
    EXPECT_EQ(objectBank(n), kBankAssembler);
    n->sym = reg;
    EXPECT_EQ(objectBank(n), kBankAny);
    n->sym = absb;
    EXPECT_EQ(objectBank(n), 3);
    // &x + 1 reaches x.
    ExprNode *addr = newOpNode0(OP_ADDR);
    addr->left = newIdNode(x);
    ExprNode *sum = newOpNode0(OP_ADD);
    sum->left = addr;
    sum->right = newConst(1);
    EXPECT_EQ(objectBank(sum), 2);
    EXPECT_EQ(targetBank(sum), 2);
    ExprNode *c = newConst(0x1A5);
    EXPECT_EQ(targetBank(c), 3);
    // Pointer-target class bits: one bank pair, common only, null only.
    ExprNode *p = newIdNode(table);
    static uint32_t flags;
    p->targets = &flags;
    predicateHooks().targetFlags = [](const ExprNode *, uint32_t &f) {
        f = flags;
        return true;
    };
    flags = 0x2;
    EXPECT_EQ(targetBank(p), 2);
    flags = 0x20000;
    EXPECT_EQ(targetBank(p), kBankAny);
    flags = 0x200000;
    EXPECT_EQ(targetBank(p), 0);
    flags = 0x3;  // two pairs: the symbol's own region decides
    EXPECT_EQ(targetBank(p), 3);
    freeTree(sum);
    freeNode(n);
    freeNode(c);
    freeNode(p);
}

TEST_F(EntryTest, IndirectBankHelpers) {
    chip(kQel14, 4);
    selectIrpBank(2);
    selectIrpBank(3);
    selectIrpBank(1);
    EXPECT_EQ(take(), "\tbsf\tstatus, 7\t;select IRP bank2\n\tbcf\tstatus, 7\t;select IRP bank1\n");
    chip(kQel14E, 13);
    preloadFsrBank(1);
    preloadFsrBank(5);
    setFsrHigh(nullptr, 0, 5);
    setFsrHigh(nullptr, 0, 1);
    EXPECT_EQ(take(), "\tmovlw 2\t; select bank5/6\n\tmovwf fsr1h\t\n\tclrf fsr1h\t\n");
}

// ---- RAM clear and initialise ----

RamRegionView region(const char *name, int bank, uint32_t start, uint32_t clear, uint32_t init = 0) {
    RamRegionView r;
    r.name = name;
    r.bank = bank;
    r.start = start;
    r.clearBytes = clear;
    r.initBytes = init;
    r.bssName = std::string("bss") + name;
    r.dataName = std::string("data") + name;
    r.idataName = std::string("idata") + name;
    return r;
}

// Declares the region's psects as the data emission would.
void declare(const RamRegionView &r) {
    for (const std::string *n : {&r.bssName, &r.dataName, &r.idataName}) {
        PsectDesc d{n->c_str(), 2, "", "class=X", 16, {}, nullptr};
        selectPsect(nullptr, &d);
        flushPsect(true);
        asmwriter().pendingPsect = nullptr;
        asmwriter().lastPsect = nullptr;
    }
}

TEST_F(EntryTest, ClearCodeChoosesRoutineOrInlineByCost) {
    chip(kQel12, 4, 2048);
    std::vector<RamRegionView> rs = {region("BANK1", 1, 0x30, 11), region("BANK2", 2, 0x50, 2),
                                     region("BANK3", 3, 0x70, 3), region("COMMON", -1, 0x08, 2)};
    for (const auto &r : rs) declare(r);
    take();
    emitClearRam(rs);
    std::string text = take();
    // The routine, then the 11-byte region through it.
    EXPECT_EQ(text.find("psect clrtext,class=ENTRY,delta=2\nglobal clear_ram\n"), 0u) << text;
    EXPECT_NE(text.find("\tandlw\t1Fh\t\t;Test low bits only\n"), std::string::npos);
    EXPECT_NE(text.find("; Clear objects allocated to BANK1\npsect cinit,class=ENTRY,delta=2\n"
                        "\tmovlw\t__pbssBANK1\n\tmovwf\tfsr\n\tmovlw\t((__pbssBANK1)+0Bh)&0xFF\n\tfcall\tclear_ram\n"),
              std::string::npos)
        << text;
    // Two bytes cost 3, not above 3: inline after a full bank selection (the
    // routine left FSR unknown).
    EXPECT_NE(text.find("; Clear objects allocated to BANK2\npsect cinit,class=ENTRY,delta=2\n"
                        "\tbcf\tfsr,5\t;FSR5=0, select bank2\n\tbsf\tfsr,6\t;FSR6=1, select bank2\n"
                        "\tclrf\t((__pbssBANK2)+0)&01Fh\n\tclrf\t((__pbssBANK2)+1)&01Fh\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("; Clear objects allocated to BANK3\npsect cinit,class=ENTRY,delta=2\n\tmovlw\t__pbssBANK3\n"),
              std::string::npos);
    // Common memory: never a bank selection.
    EXPECT_NE(text.find("; Clear objects allocated to COMMON\npsect cinit,class=ENTRY,delta=2\n"
                        "\tclrf\t((__pbssCOMMON)+0)&01Fh\n"),
              std::string::npos)
        << text;
}

TEST_F(EntryTest, ClearCodeSkipsEmptyAndUndeclaredRegions) {
    chip(kQel14, 4, 8192);
    std::vector<RamRegionView> rs = {region("BANK0", 0, 0x20, 2), region("BANK1", 1, 0xA0, 0), region("BANK2", 2, 0x110, 1)};
    declare(rs[0]);
    declare(rs[1]);
    take();
    emitClearRam(rs);
    // Bank 0 is known at the start: no selection.
    EXPECT_EQ(take(), "; Clear objects allocated to BANK0\npsect cinit,class=CODE,delta=2\n"
                      "\tclrf\t((__pbssBANK0)+0)&07Fh\n\tclrf\t((__pbssBANK0)+1)&07Fh\n");
}

TEST_F(EntryTest, InitCodeOnQel14SortsByBankAndKeepsCommonInline) {
    chip(kQel14, 4, 2048);
    std::vector<RamRegionView> rs = {region("COMMON", -1, 0x70, 0, 2), region("BANK1", 1, 0xA0, 4, 30),
                                     region("BANK3", 3, 0x190, 0, 1)};
    rs[1].serial = 2;
    rs[2].serial = 3;
    for (const auto &r : rs) declare(r);
    take();
    emitClearRam({});
    emitInitRam(rs);
    std::string text = take();
    size_t routine = text.find("global btemp\npsect inittext,class=CODE,delta=2\n");
    size_t b3 = text.find("; Initialize objects allocated to BANK3");
    size_t b1 = text.find("; Initialize objects allocated to BANK1");
    size_t common = text.find("; Initialize objects allocated to COMMON");
    ASSERT_NE(routine, std::string::npos) << text;
    EXPECT_LT(routine, b3);
    EXPECT_LT(b3, b1);
    EXPECT_LT(b1, common);
    EXPECT_NE(text.find("psect cinit,class=CODE,delta=2\nglobal init_ram, __pidataBANK1\n"
                        "\tbcf\tstatus, 7\t;select IRP bank0\n\tmovlw low(__pdataBANK1+30)\n\tmovwf btemp-1,f\n"),
              std::string::npos)
        << text;
    // One byte in bank 3: inline, after the bank selection.
    EXPECT_NE(text.find("\tbsf\tstatus, 5\t;RP0=1, select bank3\n\tbsf\tstatus, 6\t;RP1=1, select bank3\n"
                        "\tfcall\t__pidataBANK3+0\t\t;fetch initializer\n\tmovwf\t__pdataBANK3+0&07fh\t\t\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("; Initialize objects allocated to COMMON\n\tglobal __pidataCOMMON\npsect cinit,class=CODE,delta=2\n"
                        "\tfcall\t__pidataCOMMON+0\t\t;fetch initializer\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(asmwriter().usesBtemp);
}

TEST_F(EntryTest, StartupPsectOpensAndJumpsToMain) {
    chip(kQel14E, 13);
    emitStartInit();
    emitEndInit();
    EXPECT_EQ(take(), "psect cinit,class=CODE,delta=2\nglobal start_initialization\nstart_initialization:\n"
                      "psect cinit,class=CODE,delta=2\nglobal end_of_initialization\n"
                      ";End of C runtime variable initialization code\n\nend_of_initialization:\n"
                      "\tmovlb 0\n\tljmp _main\t;jump to C main() function\n");
}

// ---- function entry and return ----

struct FuncFacts {
    unsigned required = 0, depth = 0, below = 0, frame = 0;
    int warg = 0;
    RegisterSet *regs = nullptr;
};
std::map<const Symbol *, FuncFacts> &funcFacts() {
    static std::map<const Symbol *, FuncFacts> m;
    return m;
}

class FuncTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        funcFacts().clear();
        EntryFacts &f = entryfacts();
        f.levelsRequired = [](const Symbol *s) { return funcFacts()[s].required; };
        f.stackDepth = [](const Symbol *s) { return funcFacts()[s].depth; };
        f.levelsBelow = [](const Symbol *s) { return funcFacts()[s].below; };
        f.frameBytes = [](const Symbol *s) { return funcFacts()[s].frame; };
        f.wArgOffset = [](const Symbol *s) { return funcFacts()[s].warg; };
        f.usedRegs = [](Symbol *s) { return funcFacts()[s].regs; };
        f.autoArea = [](Symbol *s) { return autoAreas()[s]; };
        f.paramArea = [](Symbol *s) { return paramAreas()[s]; };
    }
    void TearDown() override {
        for (auto &[s, ff] : funcFacts())
            if (ff.regs) set_free(ff.regs);
        funcFacts().clear();
        EntryTest::TearDown();
    }
    Symbol *func(const char *name, bool interrupt = false) {
        Symbol *f = sym(name);
        types_.push_back(std::make_unique<TypeNode>(mkType(TK_FUNCTION, 0, 0, 0, 0, nullptr, nullptr)));
        TypeNode *t = types_.back().get();
        if (interrupt) {
            types_.push_back(std::make_unique<TypeNode>(mkType(TK_QUALIFIER, 0, 0, 0x10, 0, t, nullptr)));
            t = types_.back().get();
        }
        f->type = t;
        Symbol *a = sym((std::string("??") + name).c_str());
        Symbol *p = sym((std::string("?") + name).c_str());
        names_.push_back(std::string("??") + name);
        a->asmName = a->name = names_.back().c_str();
        names_.push_back(std::string("?") + name);
        p->asmName = p->name = names_.back().c_str();
        autoAreas()[f] = a;
        paramAreas()[f] = p;
        funcFacts()[f].regs = regset_new();
        asmwriter().haveCurFunc = true;
        asmwriter().curFunc.asmName = name;
        asmwriter().curFunc.interruptFunc = interrupt;
        // The function's label has opened its text psect.
        selectPsect(nullptr, &psectTable[kRowText]);
        flushPsect(false);
        take();
        return f;
    }
    Symbol *autoArea(Symbol *f) { return autoAreas()[f]; }
    Symbol *paramArea(Symbol *f) { return paramAreas()[f]; }

private:
    std::vector<std::unique_ptr<TypeNode>> types_;
    std::list<std::string> names_;
};

TEST_F(FuncTest, FreeStackLevels) {
    chip(kQel14, 4, 2048, 8);
    Symbol *f = func("_f");
    // Running at depth 5 (its own level included), its callees need 3 more.
    funcFacts()[f] = {4, 5, 3, 0, 0, funcFacts()[f].regs};
    f->locFlags = 0x10000000;  // uses the string table level
    emitFuncEntry(f);
    EXPECT_EQ(take(), ";; using string table level\n\topt\tstack 1\n; Regs used in _f: []\n");
    funcFacts()[f].depth = 6;
    emitFuncEntry(f);
    EXPECT_EQ(take(), ";; hardware stack exceeded\n\topt\tstack 0\n; Regs used in _f: []\n");
    // A leaf at the last level fills the stack exactly: its own level is
    // counted once, in the depth.
    Symbol *leaf = func("_leaf");
    funcFacts()[leaf] = {1, 8, 0, 0, 0, funcFacts()[leaf].regs};
    emitFuncEntry(leaf);
    EXPECT_EQ(take(), "\topt\tstack 0\n; Regs used in _leaf: []\n");
}

TEST_F(FuncTest, InterruptEntryAndReturnOnQel14) {
    chip(kQel14, 4, 2048, 8);
    Symbol *isr = func("_isr", true);
    place(autoArea(isr), 1);
    funcFacts()[isr].frame = 3;
    set_add(funcFacts()[isr].regs, kRegFsr0);
    regmodel().usableRegs = nullptr;
    entrystate().levelCallMade = true;
    emitFuncEntry(isr);
    EXPECT_EQ(take(), "\topt\tstack 8\n; Regs used in _isr: [fsr0]\n"
                      "psect\tintentry,class=CODE,delta=2\nglobal __pintentry\n__pintentry:\n"
                      "global interrupt_function\ninterrupt_function:\n"
                      "\tglobal saved_w\n\tsaved_w\tset\tbtemp+0\n\tmovwf\tsaved_w\n"
                      "\tmovf\tstatus,w\n"
                      "\tbsf\tstatus, 5\t;RP0=1, select bank1\n\tbcf\tstatus, 6\t;RP1=0, select bank1\n"
                      "\tmovwf\t(??_isr+3)^080h\n"
                      "\tmovf\tfsr0,w\n\tmovwf\t(??_isr+4)^080h\n"
                      "\tmovf\tpclath,w\n\tmovwf\t(??_isr+5)^080h\n"
                      "\tmovf\tbtemp+1,w\n\tmovwf\t(??_isr+6)^080h\n"
                      "\tljmp\t_isr\n"
                      "psect\ttext0\n");
    EXPECT_EQ(savedContextBytes(isr), 4);
    emitFuncReturn(isr);
    EXPECT_EQ(take(), "\tmovf\t(??_isr+6)^080h,w\n\tmovwf\tbtemp+1\n"
                      "\tmovf\t(??_isr+5)^080h,w\n\tmovwf\tpclath\n"
                      "\tmovf\t(??_isr+4)^080h,w\n\tmovwf\tfsr0\n"
                      "\tmovf\t(??_isr+3)^080h,w\n\tmovwf\tstatus\n"
                      "\tswapf\tsaved_w,f\n\tswapf\tsaved_w,w\n\tretfie\n\topt stack 0\n");
    EXPECT_EQ(asmwriter().textNumber, 1u);
}

TEST_F(FuncTest, InterruptOnQel14EStaysInItsPsect) {
    chip(kQel14E, 13, 8192, 16);
    Symbol *isr = func("_isr", true);
    emitFuncEntry(isr);
    EXPECT_EQ(take(), "\topt\tstack 16\n; Regs used in _isr: []\n\tpagesel\t$\n");
    emitFuncReturn(isr);
    EXPECT_EQ(take(), "\tretfie\n\topt stack 0\n");
    // A second interrupt function is refused, and still written.
    Symbol *other = func("_isr2", true);
    testing::internal::CaptureStderr();
    emitFuncEntry(other);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(qeltest::message_numbers(err), (std::vector<unsigned>{1375})) << err;
    EXPECT_NE(take().find("\tpagesel\t$\n"), std::string::npos);
}

TEST_F(FuncTest, ArgumentInWAndQel12EntryStub) {
    chip(kQel12, 4, 2048, 2);
    Symbol *f = func("_f");
    place(paramArea(f), 1);
    funcFacts()[f].warg = 2;
    f->locFlags = 0x8000000 | 0x20000000;
    emitFuncEntry(f);
    EXPECT_EQ(take(), "\topt\tstack 2\n; Regs used in _f: []\n"
                      "\tbsf\tfsr,5\t;FSR5=1, select bank1\n\tbcf\tfsr,6\t;FSR6=0, select bank1\n"
                      "\tmovwf\t(?_f+2)^020h\n");
    // Without the argument in W the function gets its jump stub.
    f->locFlags = 0x20000000;
    emitFuncEntry(f);
    EXPECT_EQ(take(), "\topt\tstack 2\n; Regs used in _f: []\n"
                      "psect\tjmp_tab,class=ENTRY,delta=2\nglobal __pjmp_tab\n__pjmp_tab:\n"
                      "\tglobal\tentry__f\nentry__f:\n\tljmp\t_f\n\n"
                      "psect\ttext0\n");
    // Called through a pointer: neither the store nor the stub.
    f->locFlags |= 0x100;
    emitFuncEntry(f);
    EXPECT_EQ(take(), "\topt\tstack 2\n; Regs used in _f: []\n");
    ASSERT_EQ(entrystate().fpFuncs.size(), 1u);
    emitFuncReturn(f);
    EXPECT_EQ(take(), "\tretlw 0\n\topt stack 0\n");
}

TEST_F(FuncTest, DryRunWritesNothingButAdvances) {
    chip(kQel14, 4, 2048, 8);
    Symbol *f = func("_f");
    f->locFlags = 0x100;
    gen.dryRun = asmwriter().dryRun = true;
    emitFuncEntry(f);
    emitFuncReturn(f);
    gen.dryRun = asmwriter().dryRun = false;
    EXPECT_EQ(take(), "");
    EXPECT_TRUE(entrystate().fpFuncs.empty());
    EXPECT_EQ(asmwriter().textNumber, 1u);
}

TEST_F(FuncTest, JumpTableReturnsFromTheHardwareStackCheck) {
    chip(kQel14, 4, 2048, 8);
    targetmodel().stackJumpReturns = 1;
    Symbol *f = func("_f"), *g = func("_g"), *h = func("_h");
    static std::vector<Symbol *> co;
    co = {g, h};
    entryfacts().coTargets = [](Symbol *s, std::vector<Symbol *> &out) {
        for (Symbol *c : co)
            if (c != s) out.push_back(c);
    };
    // Called from interrupt code, 7 levels below are enough; from main-line code not.
    funcFacts()[f].below = 7;
    gen.curLevelMask = 1;
    checkHwStack(f);
    EXPECT_FALSE(hwStackMarks(f).jumpTableReturn);
    EXPECT_EQ(hwStackMarks(f).ownLevels, 1u);
    gen.curLevelMask = 2;
    checkHwStack(f);
    EXPECT_TRUE(hwStackMarks(f).jumpTableReturn);
    EXPECT_EQ(hwStackMarks(f).jumpReturnLevel, 1u);
    // Co-targets share the mark.
    gen.curLevelMask = 1;
    funcFacts()[g].below = 8;
    checkHwStack(g);
    EXPECT_TRUE(hwStackMarks(g).jumpTableReturn);
    EXPECT_TRUE(hwStackMarks(h).jumpTableReturn);
    place(paramArea(g), 1);
    funcFacts()[g].warg = 1;
    emitFuncReturn(g);
    EXPECT_EQ(take(), "\tbsf\tstatus, 5\t;RP0=1, select bank1\n\tbcf\tstatus, 6\t;RP1=0, select bank1\n"
                      "\tmovlw\thigh __pjmp_tab__g\n\tmovwf pclath\n\tmovf\t(?_g+1)^080h,w\n\tmovwf\tpc\n"
                      "\topt stack 0\n");
}

TEST_F(FuncTest, PointerTargetsReturnThroughTheSharedTable) {
    chip(kQel14E, 13, 8192, 16);
    targetmodel().stackJumpReturns = 1;
    Symbol *p = func("_p"), *q = func("_q"), *r = func("_r");
    static std::vector<Symbol *> co;
    co = {p, q};
    entryfacts().coTargets = [](Symbol *s, std::vector<Symbol *> &out) {
        for (Symbol *c : co)
            if (c != s && std::find(co.begin(), co.end(), s) != co.end()) out.push_back(c);
    };
    static const Symbol *outside;
    outside = r;
    entryfacts().calledFromOutside = [](const Symbol *s) { return s == outside; };
    // Called through a pointer, too deep: the mark, shared with the other
    // target, and the return through the one table of all such functions.
    p->locFlags = q->locFlags = r->locFlags = 0x100;
    funcFacts()[p].below = 16;
    checkHwStack(p);
    EXPECT_TRUE(hwStackMarks(p).jumpTableReturn);
    EXPECT_TRUE(hwStackMarks(q).jumpTableReturn);
    EXPECT_TRUE(q->locFlags & 0x8000000);
    EXPECT_FALSE(entrystate().keptTooDeep);
    place(paramArea(q), 0);
    funcFacts()[q].warg = 3;
    emitFuncEntry(q);
    EXPECT_EQ(take(), "\topt\tstack 16\n; Regs used in _q: []\n");  // the caller stored the index
    emitFuncReturn(q);
    EXPECT_EQ(take(), "\tmovlb 0\t; select bank0\n\tmovlp\thigh __pjmp_tab\n\tmovf\t(?_q+3),w\n\tmovwf\tpc\n\topt stack 0\n");
    // Another module calls r with a hardware call: it keeps its level.
    funcFacts()[r].below = 16;
    checkHwStack(r);
    EXPECT_FALSE(hwStackMarks(r).jumpTableReturn);
    EXPECT_EQ(hwStackMarks(r).ownLevels, 1u);
    EXPECT_TRUE(entrystate().keptTooDeep);
}

// main's warning counts what an interrupt takes on top of the main line,
// and names the option that makes the program run, or what keeps it from
// running with the option.
TEST_F(FuncTest, MainLineStackWarning) {
    chip(kQel14, 4, 2048, 8);
    Symbol *m = func("_main");
    m->flags |= SF_RESTART;
    funcFacts()[m].required = 7;
    struct Case {
        unsigned interruptLevels;
        bool jumpReturns, kept;
        std::vector<unsigned> messages;
    };
    const Case cases[] = {
        {1, false, false, {}},
        {2, false, false, {1393}},
        {2, true, false, {}},
        {2, true, true, {3525}},
    };
    for (const Case &c : cases) {
        entrystate().interruptLevels = c.interruptLevels;
        entrystate().keptTooDeep = c.kept;
        targetmodel().stackJumpReturns = c.jumpReturns;
        testing::internal::CaptureStderr();
        emitFuncEntry(m);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(qeltest::message_numbers(err), c.messages) << c.interruptLevels << c.jumpReturns << c.kept << err;
        if (!c.messages.empty()) {
            EXPECT_NE(err.find(" 9 "), std::string::npos) << err;
        }
        take();
    }
}

// ---- data definitions ----

TEST_F(EntryTest, SpaceInCodeAndDataPsects) {
    chip(kQel14, 4);
    selectPsect(nullptr, &psectTable[kRowStrings]);
    emitSpace(3);
    PsectDesc bss{"bssBANK0", 2, "", "class=BANK0,space=1", 16, {}, nullptr};
    selectPsect(nullptr, &bss);
    emitSpace(3);
    emitSpace(0);
    std::string text = take();
    EXPECT_NE(text.find("\tretlw\t0\n\tretlw\t0\n\tretlw\t0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("__pbssBANK0:\n\tds\t3\n"), std::string::npos) << text;
}

TEST_F(EntryTest, ObjectDefinitions) {
    chip(kQel14, 4);
    TypeNode byte = mkType(TK_BASIC, 1, AC_UNSIGNED, 0, 0, nullptr, "uc");
    TypeNode arr = mkType(TK_ARRAY, 0, 0, 0, 3, &byte, nullptr);
    PsectDesc bss{"bssBANK1", 2, "", "class=BANK1,space=1", 16, {}, nullptr};
    PsectDesc ee{"bssEEDATA", 2, "", "class=EEDATA,space=2", 16, {}, nullptr};
    entryfacts().refCount = [](const Symbol *s) { return s->name[1] == 'u' ? 1u : 0u; };
    Symbol *x = sym("_x"), *e = sym("_e"), *sfr = sym("_PORT"), *used = sym("_used");
    x->type = &arr;
    e->type = &arr;
    sfr->type = used->type = &byte;
    x->dataList = e->dataList = sfr->dataList = used->dataList = DL_BSS;
    place(x, 1)->psects[RP_BSS] = &bss;
    place(e, -3, 2)->psects[RP_BSS] = &ee;
    place(sfr, 0, 1, kRegionSfr);
    place(used, 0, 1);
    sfr->flags = used->flags = 0x80;
    sfr->address = 6;
    used->address = 0x25;
    emitObjectDef(x);
    emitObjectDef(e);
    emitObjectDef(sfr);
    emitObjectDef(used);
    EXPECT_EQ(take(), "psect\tbssBANK1,class=BANK1,space=1\nglobal __pbssBANK1\n__pbssBANK1:\n_x:\n       ds      3\n\n"
                      "psect\tbssEEDATA,class=EEDATA,space=2\nglobal __pbssEEDATA\n__pbssEEDATA:\n_e:\n"
                      "\tdb 0h\n\tdb 0h\n\tdb 0h\n\n"
                      "_used\tset\t37\n\tDABS\t1,37,1\t;_used\n\n");
    EXPECT_TRUE(x->flags & 0x1);
    emitGlobalDecl(sfr);
    emitGlobalDecl(used);
    EXPECT_EQ(take(), "\tglobal\t_used\n");
}

// Pointer classes: flags, size and letter from the targets' places.
TEST_F(EntryTest, PointerClasses) {
    chip(kQel14, 4);
    TypeNode byte = mkType(TK_BASIC, 1, AC_UNSIGNED, 0, 0, nullptr, "uc");
    Symbol *b0 = sym("_b0"), *b1 = sym("_b1"), *b2 = sym("_b2"), *rom = sym("_k"), *com = sym("_c"), *nul = sym("NULL");
    for (Symbol *s : {b0, b1, b2, rom, com, nul}) s->type = &byte;
    place(b0, 0);
    place(b1, 1);
    place(b2, 2);
    place(rom, 0, 0);
    place(com, -1);
    struct Case {
        std::vector<Symbol *> targets;
        bool fits;
        uint32_t flags;
        uint32_t size;
        char letter;
    };
    const Case cases[] = {
        {{b0, b1}, false, 0x1, 1, '0'},
        {{b0, b2}, false, 0x3, 2, 0},
        {{rom, b0}, false, 0x40001, 2, 'm'},
        {{rom}, true, 0x40000, 1, 'c'},
        {{rom}, false, 0x40000, 2, 'd'},
        {{com, b2}, false, 0x20002, 1, 'y'},
        {{nul}, false, 0x200000, 2, 0},
    };
    for (const Case &c : cases) {
        asmwriter().sizeStrings = c.fits ? 4 : 0;
        PointerClass pc = classifyPointer(nullptr, c.targets, 0);
        EXPECT_EQ(pc.flags, c.flags) << c.targets.size();
        EXPECT_EQ(pc.size, c.size) << std::hex << c.flags;
        EXPECT_EQ(classLetterOf(pc.flags, pc.size), c.letter) << std::hex << c.flags;
    }
    gen.pointGraphCompleted = true;
    EXPECT_EQ(classifyPointer(nullptr, {nul}, 0).size, 1u);
    // A large target needs two bytes even in one bank pair.
    EXPECT_EQ(classifyPointer(nullptr, {b0}, 300).size, 2u);
    chip(kQel12, 4);
    EXPECT_EQ(classifyPointer(nullptr, {b0, b2}, 0).size, 1u);
}

TEST_F(EntryTest, TextHelpers) {
    EXPECT_STREQ(bytePrefix(1, 2), "high(");
    EXPECT_STREQ(bytePrefix(0, 2), "low(");
    EXPECT_STREQ(bytePrefix(2, 3), "low highword(");
    EXPECT_STREQ(bytePrefix(4, 4), "");
    EXPECT_STREQ(bytePrefix(0, 1), "(");
    EXPECT_STREQ(sizeLetter(2), "w");
    EXPECT_STREQ(sizeLetter(5), "");
    EXPECT_STREQ(simpleRegName(kRegPclath), "pclath");
}

}  // namespace
