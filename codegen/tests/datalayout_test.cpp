// The global data lists, their order and sizes, and the emission of the
// data with its start-up requests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "alert.h"
#include "asmwriter.h"
#include "datalayout.h"
#include "exprnode.h"
#include "genmar.h"
#include "icode.h"
#include "pcreader.h"
#include "regions.h"
#include "regmodel.h"
#include "symtypes.h"
#include "targetmem.h"
#include "testsupport.h"

namespace datalayout_test {

namespace {

std::vector<std::string> g_lines;
void capture(const char *line) { g_lines.emplace_back(line); }

// A code generator for the QL14C80 as korrin runs it, with the assembly
// output in memory.
struct DataRun {
    DataRun() {
        gen_reset();
        regmodel_reset();
        g_lines.clear();
        alert_set_limit(100000);
        alert_set_output_hook(capture);
        std::vector<std::string> options{"genmar",
                                         "-PKORRINPQL14C80,2,8192,4,8,0,0,0",
                                         "-PMS1:data@BANK0=020h-06Fh",
                                         "-PMS1:data@BANK1=0A0h-0EFh",
                                         "-PMS1:data@COMMON=070h-07Fh",
                                         "-PMS1:data@SFR0=00h-01Fh",
                                         "--runtime=init",
                                         "--runtime=clear"};
        std::vector<char *> argv;
        for (std::string &o : options) argv.push_back(o.data());
        gen_read_options(static_cast<int>(argv.size()), argv.data());
        asmwriter().family = targetmodel().family;
        symReset(gen.mFlags);
        gen.phases.setupSpaces();
        out_ = open_memstream(&buf_, &size_);
        asmwriter().out = out_;
    }
    ~DataRun() {
        alert_set_output_hook(nullptr);
        asmwriter().out = stdout;
        std::fclose(out_);
        std::free(buf_);
    }
    void read(const std::string &text) {
        PcodeReader r;
        ic_source_text(r.src, text);
        r.hasVersionLine = false;
        gen.blockLevel = 1;
        readRecords(r);
    }
    std::string output() {
        std::fflush(out_);
        return std::string(buf_, size_);
    }
    std::vector<unsigned> messages() const {
        std::string all;
        for (const std::string &l : g_lines) all += l + "\n";
        return qeltest::message_numbers(all);
    }
    static std::string names(const std::vector<Symbol *> &list) {
        std::string s;
        for (Symbol *x : list) s += std::string(s.empty() ? "" : " ") + x->name;
        return s;
    }

    FILE *out_ = nullptr;
    char *buf_ = nullptr;
    size_t size_ = 0;
};

}  // namespace

TEST(DataLayout, ObjectsSortedIntoListsWithSizes) {
    DataRun run;
    run.read("[v _tab `Cuc -> 3 `x e ]\n[i _tab\n:U ..\n-> 1 `uc\n-> 2 `uc\n-> 3 `uc\n..\n]\n"
             "[v _ext `Ci 0 e ]\n"                   // const, declared only: no message
             "[v _k `Ci 1 e ]\n"                     // const without initializer
             "[v _i `i 1 e ]\n[i _i\n-> 5 `i\n]\n"   // initialised
             "[v _z `i 1 e ]\n[i _z\n-> 0 `i\n]\n"   // all zero: uninitialised
             "[v _abs `uc 1 e@33 ]\n"                // absolute
             "[v _b2 `i 1 s ]\n[v _b1 `i 1 s ]\n[v _l `l 1 e ]\n"
             "[a 1 97 98 99 0 ]\n[a 2 98 99 0 ]\n");
    std::vector<std::string> none;
    readInputs(&none);  // string tails, then the first layout
    DataLayout &d = datalayout();
    EXPECT_EQ(DataRun::names(d.constObjects), "_tab _ext _k");  // larger first, then by name
    EXPECT_EQ(DataRun::names(d.idataObjects), "_i");
    EXPECT_EQ(DataRun::names(d.nvObjects), "_abs");
    // Larger first; equal sizes by name.
    EXPECT_EQ(DataRun::names(d.bssObjects), "_l _b1 _b2 _z");
    EXPECT_EQ(run.messages(), std::vector<unsigned>{746});
    EXPECT_NE(g_lines[0].find("_k"), std::string::npos) << g_lines[0];
    EXPECT_EQ(d.sizeConst, 5u);    // 3 + 2; the declared-only constant takes none
    EXPECT_EQ(d.sizeStrings, 4u);  // "bc" is the tail of "abc"
    EXPECT_EQ(d.idataTotal, 2u);
    EXPECT_EQ(d.bssTotal, 4u + 2 + 2 + 2);
    EXPECT_EQ(d.nvTotal, 0u);      // absolute objects take no space
    EXPECT_EQ(symFind("_tab")->region, regiontables().code);
    // A later layout sorts each object once more, into the same list.
    layoutData();
    EXPECT_EQ(DataRun::names(d.bssObjects), "_l _b1 _b2 _z");
    EXPECT_EQ(d.constObjects.size(), 3u);
}

TEST(DataLayout, InitializersMeasureArraysAndStructures) {
    DataRun run;
    // An array of five ints with two values, a structure with bit-fields,
    // and an array of two chars given three values.
    run.read("[v _a `i -> 5 `x e ]\n[i _a\n:U ..\n-> 1 `i\n-> 2 `i\n..\n]\n"
             "[s S1 :3 `uc 1 :3 `uc 1 ]\n[n S1 B lo hi ]\n"
             "[v _bf `S1 1 e ]\n[i _bf\n:U ..\n:U ..\n-> 1 `uc\n-> 2 `uc\n..\n..\n]\n"
             "[v _c `uc -> 2 `x e ]\n[i _c\n:U ..\n-> 1 `uc\n-> 2 `uc\n-> 3 `uc\n..\n]\n");
    EXPECT_EQ(run.messages(), std::vector<unsigned>{240});
    EXPECT_EQ(vec_size(symFind("_a")->initList), 4u);
}

TEST(DataEmission, InitialisedRamIsWrittenTwiceAndRequestsStartUpCode) {
    DataRun run;
    run.read("[v _i `i 1 e ]\n[i _i\n-> 5 `i\n]\n[v _u `uc 4 e ]\n[v _abs `uc 1 e@33 ]\n");
    std::vector<std::string> none;
    readInputs(&none);
    Vector *changed = vec_new();
    allocGlobals(changed, false);
    vec_free(changed);
    ASSERT_NE(symFind("_i")->region, nullptr);
    std::string ram = symFind("_i")->region->name;
    emitData();
    std::string out = run.output();
    // The initial value in the region's idata psect, the space in its data
    // psect, the uninitialised object in its bss psect.
    size_t init = out.find("psect\tidata" + ram);
    size_t comment = out.find("\n;initializer for _i\n");
    size_t data = out.find("psect\tdata" + ram);
    size_t label = out.find("_i:\n");
    EXPECT_NE(init, std::string::npos) << out;
    EXPECT_NE(comment, std::string::npos) << out;
    EXPECT_LT(init, comment);
    EXPECT_NE(data, std::string::npos) << out;
    EXPECT_LT(data, label);
    EXPECT_NE(out.find("_u:\n"), std::string::npos) << out;
    EXPECT_NE(out.find("psect\tbss"), std::string::npos) << out;
    // The absolute object is defined where it lies.
    EXPECT_NE(out.find("_abs\tset\t33"), std::string::npos) << out;
    // The start-up code clears and initialises, then jumps to main.
    size_t start = out.find("start_initialization:");
    EXPECT_NE(start, std::string::npos);
    EXPECT_NE(out.find("; Clear objects allocated to", start), std::string::npos) << out;
    EXPECT_NE(out.find("; Initialize objects allocated to", start), std::string::npos) << out;
    EXPECT_NE(out.find("ljmp _main", start), std::string::npos);
    EXPECT_EQ(symFind("_i")->region->initBytes, 2u);
    EXPECT_EQ(symFind("_u")->region->clearBytes, 4u);
}

TEST(DataEmission, NoDataWritesOnlyTheStartUpPsect) {
    DataRun run;
    std::vector<std::string> none;
    readInputs(&none);
    emitData();
    std::string out = run.output();
    EXPECT_NE(out.find("start_initialization:"), std::string::npos);
    EXPECT_EQ(out.find("Clear objects"), std::string::npos) << out;
    EXPECT_EQ(out.find("Initialize objects"), std::string::npos) << out;
    EXPECT_EQ(out.find("psect\tstrings"), std::string::npos) << out;
}

TEST(FloatPool, OneEntryPerValueSizeAndQualifiers) {
    DataRun run;
    auto fconst = [](double v, const char *type) {
        ExprNode *n = newOpNode0(OP_FCONST);
        n->fvalue = v;
        n->type = typeNamed(type);
        return n;
    };
    ExprNode *a = fconst(1.5, "f"), *b = fconst(1.5, "f"), *c = fconst(1.5, "d"), *e = fconst(2.0, "f");
    EXPECT_EQ(floatPoolIndex(a), 1u);
    EXPECT_EQ(floatPoolIndex(b), 1u);
    unsigned forDouble = floatPoolIndex(c);
    // Float and double are both 3 bytes by default: one entry.
    EXPECT_EQ(forDouble, typeSize(typeNamed("d")) == typeSize(typeNamed("f")) ? 1u : 2u);
    EXPECT_EQ(floatPoolIndex(e), forDouble + 1);
    ExprNode *nan = fconst(std::nan(""), "f");
    unsigned first = floatPoolIndex(nan);
    EXPECT_NE(floatPoolIndex(nan), first);  // a NaN equals nothing
    for (ExprNode *n : {a, b, c, e, nan}) freeNode(n);
}

TEST(PsectNames, PragmasRedirectPsects) {
    DataRun run;
    gen.psectMapTable["a.c"]["text"] = "fast";
    gen.psectMapTable["a.c"]["strings"] = "mystrings";
    gen.curSrcFile = "a.c";
    EXPECT_STREQ(mapPsectName("strings"), "mystrings");
    EXPECT_STREQ(mapPsectName("text%u"), "fast");
    EXPECT_STREQ(mapPsectName("bssBANK0"), "bssBANK0");
    gen.curSrcFile = "b.c";  // another file's pragma does not apply here
    EXPECT_STREQ(mapPsectName("strings"), "strings");
    EXPECT_TRUE(isPsectMapped("strings"));
    EXPECT_FALSE(isPsectMapped("bssBANK0"));
    // Inside a function defined under a mapping, "text" is its own psect.
    Symbol func;
    func.ownPsect = "ownpsect";
    gen.curFunc = &func;
    EXPECT_STREQ(mapPsectName("text"), "ownpsect");
    gen.curFunc = nullptr;
}

TEST(DataEmission, StringsSharedTailsAndFloatingConstants) {
    DataRun run;
    run.read("[a 1 97 98 99 0 ]\n[a 2 98 99 0 ]\n[a 3 0 ]\n");
    std::vector<std::string> none;
    readInputs(&none);
    auto fconst = [](double v) {
        ExprNode *n = newOpNode0(OP_FCONST);
        n->fvalue = v;
        n->type = typeNamed("f");
        unsigned i = floatPoolIndex(n);
        freeNode(n);
        return i;
    };
    EXPECT_EQ(fconst(1.5), 1u);
    EXPECT_EQ(fconst(HUGE_VAL), 2u);
    EXPECT_EQ(fconst(-HUGE_VAL), 3u);
    // A constant of 4 bytes (a 32-bit double) is an entry of its own.
    TypeNode wide = *typeNamed("f");
    wide.size = 4;
    ExprNode *w = newOpNode0(OP_FCONST);
    w->fvalue = 1.5;
    w->type = &wide;
    EXPECT_EQ(floatPoolIndex(w), 4u);
    freeNode(w);
    emitData();
    std::string out = run.output();
    // The bytes of "abc" (the host), then of the empty string; "bc" is an
    // equate into the host.
    size_t abc = out.find("\tretlw\t97\t;'a'\n\tretlw\t98\t;'b'\n\tretlw\t99\t;'c'\n\tretlw\t0\n");
    EXPECT_NE(abc, std::string::npos) << out;
    EXPECT_NE(out.find("STR_2\tequ\tSTR_1+1\n"), std::string::npos) << out;
    // Floating constants as text the assembler converts, out-of-range
    // values at the largest double.
    EXPECT_NE(out.find("e1\n\tfcf\t1.5000000000000000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("e2\n\tfcf\t1.797693134862316e+308\n"), std::string::npos) << out;
    EXPECT_NE(out.find("e3\n\tfcf\t-1.797693134862316e+308\n"), std::string::npos) << out;
    // The assembler's fcf is 3 bytes: a wider constant is written as its
    // bytes, lowest first (1.5 is 3FC00000h).
    EXPECT_NE(out.find("e4\t;1.5000000000000000\n\tretlw\t0\n\tretlw\t0\n\tretlw\t192\n\tretlw\t63\n"),
              std::string::npos)
        << out;
}

TEST(DataEmission, InitialValuesAsBytesOfTheTargetFormats) {
    DataRun run;
    run.read("[v _x `uc 1 e ]\n"
             "[v _i `i 1 e ]\n[i _i\n-> 5 `i\n]\n"
             "[v _l `l 1 e ]\n[i _l\n-> -2 `l\n]\n"
             "[v _f `f 1 e ]\n[i _f\n-> .0.1 `f\n]\n"
             "[v _one `f 1 e ]\n[i _one\n-> .1.5 `f\n]\n"
             "[v _p `*uc 1 e ]\n[i _p\n&U _x\n]\n");
    std::vector<std::string> none;
    readInputs(&none);
    Vector *changed = vec_new();
    allocGlobals(changed, false);
    vec_free(changed);
    emitData();
    std::string out = run.output();
    struct Case {
        const char *name;
        const char *bytes;
    };
    // 0.1 is 0x3DCCCCCD in single precision; its 24-bit form rounds the
    // dropped byte 0xCD up: 0x3DCCCD. 1.5 is 0x3FC00000.
    const Case cases[] = {
        {"_i", "\tretlw\t5\n\tretlw\t0\n"},
        {"_l", "\tretlw\t254\n\tretlw\t255\n\tretlw\t255\n\tretlw\t255\n"},
        {"_f", "\tretlw\t205\n\tretlw\t204\n\tretlw\t61\n"},
        {"_one", "\tretlw\t0\n\tretlw\t192\n\tretlw\t63\n"},
        {"_p", "\tretlw\tlow(_x)\n\tretlw\thigh(_x)\n"},
    };
    for (const Case &c : cases) {
        std::string block = std::string("\n;initializer for ") + c.name + "\n" + c.bytes;
        EXPECT_NE(out.find(block), std::string::npos) << c.name << "\n" << out;
    }
    EXPECT_EQ(run.messages(), std::vector<unsigned>{});
}

}  // namespace datalayout_test
