// Memory regions from the memory map and the placement of global objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alert.h"
#include "asmwriter.h"
#include "datalayout.h"
#include "genmar.h"
#include "icode.h"
#include "pcreader.h"
#include "regions.h"
#include "regmodel.h"
#include "symtypes.h"
#include "targetmem.h"
#include "testsupport.h"

namespace regions_test {

namespace {

std::vector<std::string> g_lines;
void capture(const char *line) { g_lines.emplace_back(line); }

// A code generator set up for one chip: the processor description and the
// memory classes as korrin passes them.
struct PlaceRun {
    explicit PlaceRun(std::vector<std::string> options) {
        gen_reset();
        regmodel_reset();
        g_lines.clear();
        alert_set_limit(100000);
        alert_set_output_hook(capture);
        options.insert(options.begin(), "genmar");
        std::vector<char *> argv;
        for (std::string &o : options) argv.push_back(o.data());
        gen_read_options(static_cast<int>(argv.size()), argv.data());
        symReset(gen.mFlags);
        gen.phases.setupSpaces();
    }
    ~PlaceRun() { alert_set_output_hook(nullptr); }
    void read(const std::string &text) {
        PcodeReader r;
        ic_source_text(r.src, text);
        r.hasVersionLine = false;
        gen.blockLevel = 1;
        readRecords(r);
    }
    std::vector<unsigned> messages() const {
        std::string all;
        for (const std::string &l : g_lines) all += l + "\n";
        return qeltest::message_numbers(all);
    }
    static MemoryRegion *region(const char *name) {
        for (MemoryRegion *r : regiontables().all)
            if (std::string(r->name) == name) return r;
        return nullptr;
    }
    static std::string regionOf(const char *sym) {
        Symbol *s = symFind(sym);
        return s && s->region ? s->region->name : "-";
    }
    // Both placement calls of an allocation pass.
    static void place() {
        Vector *changed = vec_new();
        allocGlobals(changed, true);
        allocGlobals(changed, false);
        vec_free(changed);
    }
};

const char *kQel14Spec = "-PKORRINPQL14C80,2,8192,4,8,0,1,0";

std::vector<std::string> qel14(std::vector<std::string> classes) {
    std::vector<std::string> o{kQel14Spec};
    for (std::string &c : classes) o.push_back("-PMS1:DATA@" + c);
    return o;
}

std::string names(const std::vector<MemoryRegion *> &list) {
    std::string s;
    for (MemoryRegion *r : list) s += std::string(s.empty() ? "" : " ") + r->name;
    return s;
}

}  // namespace

TEST(Regions, MadeFromTheMemoryMap) {
    PlaceRun run(qel14({"BANK0=020h-06Fh,0A0h-0BFh", "COMMON=070h-07Fh", "GPR=0110h-011Fh", "RAM1=0120h-012Fh", "ABS2=0130h-013Fh"}));
    EXPECT_EQ(run.messages(), std::vector<unsigned>{});
    struct Case {
        const char *name;
        int bank;
        uint32_t low, size;
    };
    const Case cases[] = {
        {"BANK0", 0, 0x20, 0x50}, {"BANK0_1", 0, 0xA0, 0x20}, {"GPR", -3, 0x110, 0x10},
        {"COMMON", -1, 0x70, 13},  // its top two bytes are the btemp area, the byte below the start-up's
        {"BITBANK0", 0, 0x20, 0x50},
    };
    for (const Case &c : cases) {
        MemoryRegion *r = PlaceRun::region(c.name);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->bank, c.bank) << c.name;
        EXPECT_EQ(r->low, c.low) << c.name;
        EXPECT_EQ(r->size, c.size) << c.name;
    }
    // Classes named RAM... or ABS... make no region.
    EXPECT_EQ(PlaceRun::region("RAM1"), nullptr);
    EXPECT_EQ(PlaceRun::region("ABS2"), nullptr);
    // Psects: byte regions have all five, bit regions chain behind them.
    MemoryRegion *b0 = PlaceRun::region("BANK0");
    EXPECT_STREQ(b0->psects[RP_BSS]->nameFormat, "bssBANK0");
    EXPECT_STREQ(b0->psects[RP_BSS]->flagText, "class=BANK0,space=1");
    EXPECT_STREQ(b0->psects[RP_IDATA]->nameFormat, "idataBANK0");
    EXPECT_STREQ(b0->psects[RP_IDATA]->flagText, "class=CODE,space=0,delta=2");
    ASSERT_NE(b0->psects[RP_BSS]->next, nullptr);
    EXPECT_STREQ(b0->psects[RP_BSS]->next->nameFormat, "bitbssBANK0");
    EXPECT_EQ(PlaceRun::region("BITBANK0")->psects[RP_CSTACK], nullptr);
    // The btemp area was taken once, by the byte region.
    EXPECT_EQ(targetmodel().btempAddr, 0x7Eu);
    EXPECT_EQ(PlaceRun::region("BITCOMMON")->size, 13u);
    // Compiled-stack regions by preference: lower cost first (a class
    // without bank number costs least), then the larger region.
    EXPECT_EQ(names(regiontables().stackRegions), "GPR COMMON BANK0 BANK0_1");
}

TEST(Regions, CommonMemoryThatTheBtempAreaTakesWholeMakesNoRegion) {
    PlaceRun run({"-PKORRINPQL12C20,1,2048,4,2,0,0,0", "-PMS1:DATA@BANK0=010h-01Fh", "-PMS1:DATA@BANK1=030h-03Fh",
                  "-PMS1:DATA@COMMON=08h-0Fh"});
    EXPECT_EQ(run.messages(), std::vector<unsigned>{});
    EXPECT_EQ(targetmodel().btempAddr, 0x08u);
    EXPECT_EQ(targetmodel().btempSize, 8u);
    // No frame or object can go where the btemp area is.
    EXPECT_EQ(PlaceRun::region("COMMON"), nullptr);
    EXPECT_EQ(PlaceRun::region("BITCOMMON"), nullptr);
    EXPECT_EQ(names(regiontables().stackRegions), "BANK0 BANK1");
}

TEST(Regions, AbsoluteObjectsCarveRegions) {
    PlaceRun run(qel14({"BANK0=020h-06Fh", "BANK1=0A0h-0EFh", "BANK2=0110h-011Fh", "COMMON=070h-07Fh"}));
    // Inside BANK1, over the start of BANK0, over the whole of BANK2, and
    // outside every region.
    run.read("[v _in `uc 1 e@192 ]\n[v _start `uc 2 e@32 ]\n[v _whole `uc 16 e@272 ]\n"
             "[v _far `uc 1 e@1024 ]\n");
    EXPECT_EQ(run.messages(), std::vector<unsigned>{1262});  // _far
    layoutData();
    MemoryRegion *low = PlaceRun::region("BANK1l");
    MemoryRegion *high = PlaceRun::region("BANK1h");
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(low->low, 0xA0u);
    EXPECT_EQ(low->size, 0xC0u - 0xA0u);
    EXPECT_EQ(high->low, 0xC1u);
    EXPECT_EQ(high->size, 0xF0u - 0xC1u);
    EXPECT_STREQ(low->psects[RP_BSS]->nameFormat, "bssBANK1l");
    EXPECT_STREQ(high->psects[RP_BSS]->nameFormat, "bssBANK1h");
    EXPECT_TRUE(low->flags & RF_SPLIT);
    MemoryRegion *b0 = PlaceRun::region("BANK0");
    EXPECT_EQ(b0->low, 0x22u);
    EXPECT_EQ(b0->size, 0x70u - 0x22u);
    EXPECT_EQ(PlaceRun::region("BANK2"), nullptr);
    EXPECT_EQ(PlaceRun::regionOf("_in"), "BANK1l");
    EXPECT_EQ(PlaceRun::regionOf("_far"), "ABS");
    // The regions nest: banks inside DATA, bit regions inside their banks.
    EXPECT_EQ(PlaceRun::region("BITBANK0")->enclosing, b0);
    EXPECT_EQ(b0->enclosing, regiontables().data);
}

TEST(Regions, ConstAbsoluteObjectsAreInCode) {
    PlaceRun run(qel14({"BANK0=020h-06Fh"}));
    run.read("[v _table `Cuc 4 e@1024 ]\n");
    layoutData();
    EXPECT_EQ(PlaceRun::regionOf("_table"), "CODE");
    EXPECT_EQ(run.messages(), std::vector<unsigned>{});
}

TEST(GlobalPlacement, FillsRegionsInOrderOfPreference) {
    PlaceRun run(qel14({"BANK0=020h-02Fh", "BANK1=0A0h-0AFh", "COMMON=070h-074h"}));
    // Common memory keeps 2 bytes, the banks 16 each. Small objects go
    // first: the int fills common memory exactly, the long goes to bank 0,
    // and the 16-byte array then fits bank 1 only.
    run.read("[v _big `uc 16 e ]\n[v _a `ui 1 e ]\n[v _c `ul 1 e ]\n");
    PlaceRun::place();
    EXPECT_EQ(run.messages(), std::vector<unsigned>{});
    EXPECT_EQ(PlaceRun::regionOf("_a"), "COMMON");
    EXPECT_EQ(PlaceRun::regionOf("_c"), "BANK0");
    EXPECT_EQ(PlaceRun::regionOf("_big"), "BANK1");
    EXPECT_EQ(regionUsed(PlaceRun::region("COMMON")), 2u);
    EXPECT_EQ(regionUsed(PlaceRun::region("BANK1")), 16u);
    // A second pass keeps every object where it is.
    Vector *changed = vec_new();
    allocGlobals(changed, false);
    EXPECT_EQ(vec_size(changed), 0u);
    vec_free(changed);
    EXPECT_EQ(regionUsed(PlaceRun::region("BANK1")), 16u);
}

TEST(GlobalPlacement, LargestFirstWhenTheFirstOrderLeavesAnObjectOut) {
    PlaceRun run(qel14({"BANK0=020h-02Fh", "BANK1=0A0h-0AFh"}));
    // Small objects first put both 6-byte arrays in bank 0, and then the
    // second 10-byte array finds no bank; largest first, each bank takes
    // one of each.
    run.read("[v _a `uc 6 e ]\n[v _b `uc 6 e ]\n[v _c `uc 10 e ]\n[v _d `uc 10 e ]\n");
    PlaceRun::place();
    EXPECT_EQ(run.messages(), std::vector<unsigned>{});
    EXPECT_EQ(regionUsed(PlaceRun::region("BANK0")), 16u);
    EXPECT_EQ(regionUsed(PlaceRun::region("BANK1")), 16u);
    EXPECT_NE(PlaceRun::regionOf("_c"), PlaceRun::regionOf("_d"));
    EXPECT_NE(PlaceRun::regionOf("_a"), PlaceRun::regionOf("_b"));
}

TEST(GlobalPlacement, MoreGlobalsThanRamGiveTheMessage) {
    PlaceRun run(qel14({"BANK0=020h-02Fh", "COMMON=070h-073h"}));
    run.read("[v _a `uc 16 e ]\n[v _b `uc 16 e ]\n[v _c `uc 1 e ]\n");
    PlaceRun::place();
    std::vector<unsigned> m = run.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0], 1250u);
    EXPECT_NE(g_lines[0].find("16 bytes"), std::string::npos) << g_lines[0];
}

TEST(GlobalPlacement, BitObjectsShareAPartlyUsedByte) {
    PlaceRun run(qel14({"BANK0=020h-020h"}));
    run.read("[v _f1 `b 1 e ]\n[v _f2 `b 1 e ]\n[v _f3 `b 1 e ]\n");
    PlaceRun::place();
    EXPECT_EQ(run.messages(), std::vector<unsigned>{});
    for (const char *n : {"_f1", "_f2", "_f3"}) EXPECT_EQ(PlaceRun::regionOf(n), "BITBANK0") << n;
    EXPECT_EQ(PlaceRun::region("BITBANK0")->bits, 3u);
    EXPECT_EQ(regionUsed(PlaceRun::region("BANK0")), 1u);  // through the nested usage
}

TEST(LinearPlacement, AnObjectBiggerThanABankSpansConsecutiveBanks) {
    std::vector<std::string> o{"-PKORRINPQL14EC13,3,8192,13,16,0,0,0"};
    for (const char *c : {"BANK0=020h-06Fh", "BANK1=0A0h-0EFh", "BANK2=0120h-016Fh", "BANK3=01A0h-01EFh",
                          "BANK4=0220h-026Fh", "BIGRAM=02000h-0218Fh", "COMMON=070h-07Fh"})
        o.push_back(std::string("-PMS1:data@") + c);
    PlaceRun run(o);
    char *buf = nullptr;
    size_t len = 0;
    FILE *out = open_memstream(&buf, &len);
    asmwriter().out = out;
    run.read("[v _big `uc -> 200 `x e ]\n[v _small `uc -> 80 `x e ]\n");
    layoutData();
    std::fflush(out);
    std::string text(buf, len);
    asmwriter().out = stdout;
    std::fclose(out);
    std::free(buf);
    EXPECT_EQ(run.messages(), std::vector<unsigned>{});
    // Banks 4 and 3 whole, the top 40 bytes of bank 2: one linear run that
    // ends at the top of bank 4.
    EXPECT_EQ(text, "DABS 1,544,80\t;_big\nDABS 1,416,80\t;_big\nDABS 1,328,40\t;_big\n");
    Symbol *big = symFind("_big");
    EXPECT_EQ(big->address, 0x20C8u);
    EXPECT_EQ(big->flags & 0x1000080u, 0x1000080u);
    EXPECT_EQ(PlaceRun::regionOf("_big"), "BIGRAM");
    EXPECT_EQ(PlaceRun::region("BANK2")->size, 40u);
    EXPECT_EQ(PlaceRun::region("BANK3")->size, 0u);
    // An object of one bank's size stays with the ordinary placement.
    EXPECT_EQ(symFind("_small")->flags & 0x80u, 0u);
    PlaceRun::place();
    EXPECT_EQ(run.messages(), std::vector<unsigned>{});
    EXPECT_EQ(PlaceRun::regionOf("_small"), "BANK0");
}

TEST(GlobalPlacement, BankQualifiersUnderEachMode) {
    struct Case {
        const char *mode;
        std::vector<unsigned> messages;
        const char *region;  // of the second bank-1 object
    };
    // Bank 1 holds 4 bytes: the first of two equal qualified objects fills
    // it. Under require the second is reported once, though the pass places
    // the qualified objects twice.
    const Case cases[] = {
        {"--addrqual=require", {1250}, "-"},  // not placed elsewhere
        {"--addrqual=request", {}, "BANK0"},        // falls back to the other regions
        {"--addrqual=ignore", {}, "BANK0"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> o = qel14({"BANK0=020h-02Fh", "BANK1=0A0h-0A3h", "COMMON=070h-073h"});
        o.push_back(c.mode);
        PlaceRun run(o);
        run.read("[v _one `Xul 1 e ]\n[v _two `Xul 1 e ]\n");
        PlaceRun::place();
        EXPECT_EQ(run.messages(), c.messages) << c.mode;
        EXPECT_EQ(PlaceRun::regionOf("_two"), c.region) << c.mode;
        if (std::string(c.mode) != "--addrqual=ignore") {
            EXPECT_EQ(PlaceRun::regionOf("_one"), "BANK1") << c.mode;
        }
    }
}

// Under require every qualified object that finds no room is reported, once:
// one too big for its bank, and one of a bank the chip does not have (which
// the other modes place in the banks there are).
TEST(GlobalPlacement, EveryQualifiedObjectWithoutRoomIsReportedOnce) {
    for (const char *mode : {"--addrqual=require", "--addrqual=request"}) {
        std::vector<std::string> o = qel14({"BANK0=020h-02Fh", "BANK1=0A0h-0A3h", "COMMON=070h-073h"});
        o.push_back(mode);
        PlaceRun run(o);
        run.read("[v _big `Xuc 8 e ]\n[v _w `Yui 1 e ]\n[v _plain `uc 1 e ]\n");
        PlaceRun::place();
        const bool require = std::string(mode) == "--addrqual=require";
        const std::vector<unsigned> expected = require ? std::vector<unsigned>{1250, 1250} : std::vector<unsigned>{};
        EXPECT_EQ(run.messages(), expected) << mode;
        std::string all;
        for (const std::string &l : g_lines) all += l + "\n";
        for (const std::string name : {"_big\n", "_w\n"}) {
            size_t times = 0;
            for (size_t at = all.find(name); at != std::string::npos; at = all.find(name, at + 1)) ++times;
            EXPECT_EQ(times, require ? 1u : 0u) << mode << " " << name << all;
        }
        EXPECT_NE(PlaceRun::regionOf("_plain"), "-") << mode;
        if (!require) {
            EXPECT_NE(PlaceRun::regionOf("_w"), "-");
        }
    }
}

}  // namespace regions_test
