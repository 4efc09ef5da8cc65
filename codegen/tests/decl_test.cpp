// Declaration records: symbols, redeclarations, structure layout,
// enumerations and tag names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "alert.h"
#include "decl.h"
#include "genmar.h"
#include "icode.h"
#include "pcreader.h"
#include "symtypes.h"
#include "testsupport.h"

namespace decl_test {

namespace {

std::vector<std::string> g_lines;
void capture(const char *line) { g_lines.emplace_back(line); }

struct DeclRun {
    DeclRun() {
        gen_reset();
        symReset();
        g_lines.clear();
        alert_set_limit(100000);
        alert_set_output_hook(capture);
    }
    ~DeclRun() { alert_set_output_hook(nullptr); }
    // Reads records at file level (no version line).
    void read(const std::string &text) {
        PcodeReader r;
        ic_source_text(r.src, text);
        r.hasVersionLine = false;
        gen.blockLevel = 1;  // file level, kept open for the checks
        readRecords(r);
    }
    std::string messages() const {
        std::string all;
        for (const std::string &l : g_lines) {
            all += l + "\n";
        }
        return all;
    }
};

Symbol *member(Symbol *tag, unsigned i) {
    return static_cast<Symbol *>(vec_get(typeUnqual(tag->type)->members, i));
}

}  // namespace

TEST(DeclVar, DimensionGivesScalarArrayOrDeclaration) {
    DeclRun run;
    run.read("[v _u `i 0 e ]\n[v _d `i 1 e ]\n[v _a `c 5 e ]\n[v _one `c -> 1 `ux e ]\n");
    EXPECT_EQ(run.messages(), "");
    Symbol *u = symFind("_u");
    Symbol *d = symFind("_d");
    Symbol *a = symFind("_a");
    Symbol *one = symFind("_one");
    ASSERT_TRUE(u && d && a && one);
    EXPECT_NE(u->flags & 0x10000, 0u);
    EXPECT_EQ(d->flags & 0x10000, 0u);
    EXPECT_EQ(d->type->kind, TK_BASIC);
    EXPECT_EQ(a->type->kind, TK_ARRAY);
    EXPECT_EQ(typeSize(a->type), 5u) << typeText(a->type) << a->type->count;
    EXPECT_EQ(one->type->kind, TK_ARRAY);
    EXPECT_EQ(typeSize(one->type), 1u);
    EXPECT_EQ(d->storage, 4);
}

TEST(DeclVar, DimensionExpressionIsFolded) {
    DeclRun run;
    // int a[N / 2] with N 8, as the parser writes it.
    run.read("[v _h `i -> / -> 8 `i -> 2 `i `x e ]\n");
    EXPECT_EQ(run.messages(), "");
    Symbol *h = symFind("_h");
    ASSERT_TRUE(h);
    ASSERT_EQ(typeUnqual(h->type)->kind, TK_ARRAY);
    EXPECT_EQ(typeSize(h->type), 8u);
}

TEST(DeclVar, ClassFieldsOfFunctionsAndPlacement) {
    DeclRun run;
    run.read("[v _printf `(i 0 ef1v ]\n[v _port `uc 1 e@6 ]\n[v _n `i 0 T ]\n");
    EXPECT_EQ(run.messages(), "");
    Symbol *f = symFind("_printf");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->flags & 0x50, 0x50u);
    EXPECT_EQ(f->paramCount, 1);
    EXPECT_NE(typeUnqual(f->type)->flags & TF_VARIADIC, 0u);
    EXPECT_NE(f->locFlags & 0x20000, 0u);
    Symbol *p = symFind("_port");
    EXPECT_NE(p->flags & 0x80, 0u);
    EXPECT_EQ(p->address, 6u);
    EXPECT_EQ(symFind("_n")->kind, 'N');
}

TEST(DeclVar, RedeclarationMerges) {
    DeclRun run;
    // A declaration, then the definition: one symbol, defined.
    run.read("[v _x `i 0 e ]\n[v _x `i 1 e ]\n");
    // A larger array dimension replaces the stored type.
    run.read("[v _b `c 2 e ]\n[v _b `c 8 e ]\n");
    EXPECT_EQ(run.messages(), "");
    Symbol *x = symFind("_x");
    EXPECT_EQ(x->flags & 0x10000, 0u);
    EXPECT_EQ(x->chain, nullptr);
    EXPECT_EQ(typeSize(symFind("_b")->type), 8u);
    // Differing type, parameter count or variadic flag: one message each.
    run.read("[v _x `l 1 e ]\n[v _g `(i 0 ef1 ]\n[v _g `(i 0 ef2 ]\n[v _h `(i 0 ef1 ]\n[v _h `(i 0 ef1v ]\n");
    std::string m = run.messages();
    EXPECT_NE(m.find("conflicting declarations for variable \"_x\""), std::string::npos) << m;
    EXPECT_NE(m.find("\"_g\""), std::string::npos) << m;
    EXPECT_NE(m.find("\"_h\""), std::string::npos) << m;
}

TEST(DeclVar, FunctionDefinedTwiceBecomesCurrent) {
    DeclRun run;
    run.read("[v _main `(v 1 e ]\n{\n[e :U _main ]\n}\n");
    EXPECT_EQ(run.messages(), "");
    ASSERT_EQ(gen.finishedFuncs.size(), 1u);
    EXPECT_STREQ(gen.finishedFuncs[0]->name, "_main");
    run.read("[v _main `(v 1 e ]\n{\n[e :U _main ]\n}\n");
    EXPECT_NE(run.messages().find("(237)"), std::string::npos) << run.messages();
}

TEST(DeclVar, BadFieldsAreReported) {
    struct Case {
        const char *text;
        const char *number;
    };
    const Case cases[] = {
        {"[v _a `i 1 Q ]\n", "(267)"},
        {"[v _a `i _b e ]\n", "(721)"},
        {"[v _a `i -> -13 `x e ]\n", "(3514)"},
        {"[v _a `i -> 65536 `x e ]\n", "(3514)"},
        {"[v _a `i 1 e extra ]\n", "(722)"},
        {"[v _a `i 1 e", "(714)"},
    };
    for (const Case &c : cases) {
        DeclRun run;
        run.read(c.text);
        EXPECT_NE(run.messages().find(c.number), std::string::npos) << c.text << run.messages();
    }
    // The storage label of a static is no extra field.
    DeclRun run;
    run.read("[v _s `i 1 s L7 ]\n");
    EXPECT_EQ(run.messages(), "");
    EXPECT_STREQ(symFind("_s")->debugName, "L7");
}

TEST(DeclStruct, LayoutOfBitFieldsAndUnions) {
    struct Case {
        const char *text;
        uint32_t size;
        std::vector<unsigned> offsets;
        std::vector<unsigned> bits;
    };
    const Case cases[] = {
        {"[s S1 :3 `uc 1 :3 `uc 1 :3 `uc 1 ]\n", 2, {0, 0, 1}, {0, 3, 0}},
        {"[s S1 :3 `uc 1 :0 `uc 1 :3 `uc 1 ]\n", 2, {0, 1, 1}, {0, 0, 0}},
        {"[s S1 `c 1 :1 `uc 1 `i 1 `c 3 ]\n", 7, {0, 1, 2, 4}, {0, 0, 0, 0}},
        {"[u S1 `i 1 `l 1 ]\n", 4, {0, 0}, {0, 0}},
    };
    for (const Case &c : cases) {
        DeclRun run;
        run.read(c.text);
        EXPECT_EQ(run.messages(), "") << c.text;
        Symbol *tag = symFind("S1");
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(typeSize(tag->type), c.size) << c.text;
        for (unsigned i = 0; i < c.offsets.size(); ++i) {
            EXPECT_EQ(member(tag, i)->offset, c.offsets[i]) << c.text << " member " << i;
            EXPECT_EQ(member(tag, i)->bitOffset, c.bits[i]) << c.text << " member " << i;
        }
    }
    DeclRun run;
    run.read("[s S2 :9 `ui 1 ]\n[s S3 `*c 1 ]\n");
    EXPECT_NE(run.messages().find("(741)"), std::string::npos) << run.messages();
    EXPECT_NE(symFind("S3")->flags & 0x1000000, 0u);
    std::string memberName = std::string("S").append(std::to_string(symFind("S3")->serial)).append("$0");
    EXPECT_STREQ(member(symFind("S3"), 0)->asmName, memberName.c_str());
}

TEST(DeclEnum, SizeAndClassFromTheValues) {
    struct Case {
        const char *text;
        uint32_t size;
        uint8_t arith;
    };
    const Case cases[] = {
        {"[c E1 -1 200 .. ]\n", 2, AC_SIGNED},
        {"[c E1 0 255 .. ]\n", 1, AC_UNSIGNED},
        {"[c E1 -3 3 .. ]\n", 1, AC_SIGNED},
        {"[c E1 0 60000 .. ]\n", 2, AC_UNSIGNED},
    };
    for (const Case &c : cases) {
        DeclRun run;
        run.read(c.text);
        EXPECT_EQ(run.messages(), "") << c.text;
        TypeNode *t = symFind("E1")->type;
        EXPECT_EQ(t->size, c.size) << c.text;
        EXPECT_EQ(t->arith, c.arith) << c.text;
    }
    DeclRun run;
    run.read("[c E2 -1 70000 .. ]\n[n E2 colour red green ]\n");
    EXPECT_NE(run.messages().find("(700)"), std::string::npos) << run.messages();
    EXPECT_STREQ(member(symFind("E2"), 1)->debugName, "green");
}

TEST(DeclNames, EqualStructuresShareOneTag) {
    DeclRun run;
    run.read("[s S1 `i 1 `c 1 ]\n[n S1 point x y ]\n[s S2 `i 1 `c 1 ]\n[n S2 point x y ]\n"
             "[s S3 `i 1 `i 1 ]\n[n S3 point x y ]\n");
    EXPECT_EQ(run.messages(), "");
    Symbol *first = symFind("S1");
    EXPECT_EQ(symLookup("S2"), first);
    EXPECT_NE(symLookup("S3"), first);
    std::string asmName = std::string("S").append(std::to_string(first->serial)).append("point$y");
    EXPECT_STREQ(member(first, 1)->asmName, asmName.c_str());
}

TEST(DeclNames, NamesOfAnAliasedTagGivenAgain) {
    DeclRun run;
    // X shares Y's tag; Y, laid out again, then shares Z's: a second name
    // record for X finds its tag already an alias.
    run.read("[s Z `i 1 `i 1 ]\n[n Z p x y ]\n[s Y `i 1 `c 1 ]\n[n Y p x y ]\n[s X `i 1 `c 1 ]\n[n X p x y ]\n");
    EXPECT_EQ(run.messages(), "");
    EXPECT_EQ(symLookup("X"), symFind("Y"));
    run.read("[s Y `i 1 `i 1 ]\n[n Y p x y ]\n[n X p x y ]\n");
    EXPECT_NE(run.messages().find("(3511)"), std::string::npos) << run.messages();
    EXPECT_TRUE(alert_failed());
}

TEST(DeclVar, FunctionLevelNames) {
    DeclRun run;
    // A parameter, an auto and a local static of main.
    run.read("[v _main `(v 1 e ]\n{\n[v _n `i 1 p1 ]\n[v _t `i 1 a ]\n[e :U _main ]\n{\n[v _count `i 1 s ]\n}\n}\n");
    EXPECT_EQ(run.messages(), "");
    Symbol *main = symFind("_main");
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->params.size(), 1u);
    EXPECT_STREQ(main->params[0]->asmName, "main@n");
    ASSERT_EQ(main->autos.size(), 1u);
    EXPECT_STREQ(main->autos[0]->asmName, "main@t");
    ASSERT_EQ(main->localStatics.size(), 1u);
    EXPECT_STREQ(main->localStatics[0]->asmName, "main@_count");
    // The same name taken already: the serial number tells them apart.
    run.read("[v _main `(v 1 e ]\n{\n{\n[v _count `i 1 s ]\n}\n}\n");
    ASSERT_EQ(main->localStatics.size(), 2u);
    std::string second = "main@count_" + std::to_string(main->localStatics[1]->serial);
    EXPECT_STREQ(main->localStatics[1]->asmName, second.c_str());
}

TEST(DeclProgram, ModulesWithDeclarationsReadWithoutMessages) {
    qeltest::ScratchDir dir;
    const std::string head = "Version 3.2 Zarvo Software Intermediate Code\n";
    // Two modules sharing a structure, an enumeration and an extern.
    const std::string shared =
        "[s S1 `i 1 :3 `uc 1 :5 `uc 1 ]\n[n S1 point x lo hi ]\n"
        "[c E2 0 1 2 .. ]\n[n E2 colour red green blue ]\n"
        "[v _total `l 0 e ]\n";
    qeltest::write_file(dir / "a.tov", head + shared +
                                           "[v _total `l 1 e ]\n[v _main `(v 1 e ]\n{\n[v _p `S1 1 a ]\n[e :U _main ]\n"
                                           "{\n[v _calls `i 1 s ]\n}\n[e = _total -> 1 `l ]\n}\n");
    qeltest::write_file(dir / "b.tov", head + shared +
                                           "[v _helper `(i 1 ef1 ]\n{\n[v _n `i 1 p1 ]\n"
                                           "[e :U _helper ]\n[e ) -> 0 `i ]\n}\n");
    qeltest::write_file(dir / "twice.tov", head + "[v _main `(v 1 e ]\n{\n[e :U _main ]\n}\n");
    auto genmar = qeltest::stage_program("genmar");
    qeltest::RunOptions opts;
    opts.cwd = dir.path();
    auto ok = qeltest::run_program(genmar, {"-Aout.as", "a.tov", "b.tov"}, opts);
    EXPECT_EQ(ok.status, 0) << ok.err;
    // The only report: the function that nothing calls.
    EXPECT_EQ(ok.err, "0: (520) function _helper is never called (warning)\n");
    auto twice = qeltest::run_program(genmar, {"-Atwice.as", "a.tov", "twice.tov"}, opts);
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find("(237)"), std::string::npos) << twice.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "twice.as"));
}

}  // namespace decl_test
