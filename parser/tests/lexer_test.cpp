// The lexer: numbers, characters, strings, line markers, assembler blocks,
// and the source-line echo of messages.
#include <gtest/gtest.h>

#include "tov_run.h"

using namespace tovtest;

namespace {
// The statement record of "x = <expr>;" in a function, with x an int.
std::string assigned(const std::string &expr, const std::vector<std::string> &opts = {}) {
    TovRun r = run_tov("long x;\nvoid f(void) { x = " + expr + "; }\n", opts);
    std::string rec = records(r.out);
    size_t p = rec.find("[e = _x ");
    if (p == std::string::npos) return "status " + std::to_string(r.status) + ": " + r.err;
    return rec.substr(p + 8, rec.find(" ]\n", p) - p - 8);
}
}  // namespace

TEST(TovLexer, IntegerConstantsTakeTheirTypes) {
    struct Case {
        const char *text;
        const char *written;
    } cases[] = {
        {"40000", "-> 40000 `l"},        {"0x9C40", "-> -> 40000 `ui `l"},
        {"40000u", "-> -> 40000 `ui `l"}, {"70000u", "-> -> 70000 `ul `l"},
        {"12x1F", "-> -> 31 `i `l"},      {"0X1F", "-> -> 31 `i `l"},
        {"0b101", "-> -> 5 `i `l"},       {"017", "-> -> 15 `i `l"},
        {"1L", "-> 1 `l"},                {"'\\377'", "-> -> -1 `i `l"},
        {"'a'", "-> -> 97 `i `l"},        {"'\\x41'", "-> -> 65 `i `l"},
    };
    for (const Case &c : cases) EXPECT_EQ(assigned(c.text), c.written) << c.text;
    EXPECT_EQ(assigned("'\\377'", {"-U"}), "-> -> 255 `ui `l");
    EXPECT_EQ(assigned("1ll", {"-O"}), "-> -> 1 `o `l");
}

TEST(TovLexer, FloatingConstantsKeepTheirText) {
    TovRun r = run_tov("double d; float f;\nvoid g(void) { d = .5; f = 1f; d = 2e3; }\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[e = _d .0.5 ]")) << r.out;
    EXPECT_TRUE(contains(r.out, "[e = _f -> .1 `f ]")) << r.out;
    EXPECT_TRUE(contains(r.out, "[e = _d .2e3 ]")) << r.out;
}

TEST(TovLexer, OperatorsWithBlanksBeforeTheEqualsSign) {
    TovRun r = run_tov("int a, b;\nvoid f(void) { a + = b; }\n");
    EXPECT_TRUE(contains(r.out, "[e =+ _a _b ]")) << r.out;
    r = run_tov("int a, b;\nvoid f(void) { a < = b; }\n");
    EXPECT_TRUE(contains(r.err, "195")) << r.err;  // "<" then "=" is no operator
}

TEST(TovLexer, StringsConcatenateAndWarnAcrossLines) {
    TovRun r = run_tov("char *p;\nvoid f(void) { p = \"ab\" \"c\"; p = \"x\"\n \"y\"; }\n");
    EXPECT_TRUE(contains(r.out, "97 98 99 0")) << r.out;
    EXPECT_TRUE(contains(r.out, "120 121 0")) << r.out;
    EXPECT_TRUE(contains(r.err, "336")) << r.err;
}

TEST(TovLexer, LineMarkersSetLineAndFile) {
    TovRun r = run_tov("# 12 \"a.c\"\nint x;\n# 3 \"\"\nint y;\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "\"12 a.c\n[v _x")) << r.out;
    EXPECT_TRUE(contains(r.out, "t.c\n[v _y")) << r.out;
}

TEST(TovLexer, AssemblerBlocks) {
    TovRun r = run_tov("#asm\n  movlw 1\n#endasm\nvoid f(void) { _asm nop _endasm; }\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[;   movlw 1 ;#\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "[;  nop  ;#\n")) << r.out;
}

TEST(TovLexer, EndOfInputInsideConstructsEndsTheRun) {
    for (const char *src : {"#asm\nnop\n", "void f(void) { _asm nop\n", "char *p = \"abc", "int f(void) { return 1;",
                            "void f(void) { switch (1) { case 1:"}) {
        TovRun r = run_tov(src);
        EXPECT_EQ(r.status, 1) << src;
    }
}

TEST(TovLexer, LongLinesAndNamesAreReadWhole) {
    std::string line = "int a";
    for (int i = 0; i < 6000; ++i) line += ", a" + std::to_string(i);
    line += ";\n";
    TovRun r = run_tov(line + "int " + std::string(40, 'n') + ";\n", {"-N31"});
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 300);
    EXPECT_TRUE(contains(r.out, "[v _a5999 `i 1 e ]"));
    EXPECT_TRUE(contains(r.out, "[v _" + std::string(31, 'n') + " `i 1 e ]"));
}

TEST(TovLexer, EchoPutsTheCaretUnderTheError) {
    TovRun r = run_tov("int x;\nvoid f(void)\n{\n\tx = @;\n}\n");
    EXPECT_EQ(r.status, 1);
    // the line is echoed once with its number, then the caret line
    EXPECT_TRUE(contains(r.err, "     4:\t\tx = @;\n")) << r.err;
    EXPECT_TRUE(contains(r.err, "t.c: f()\n")) << r.err;
    EXPECT_TRUE(contains(r.err, "^ (195)")) << r.err;
    // with formats on there is no echo
    TovRun f = run_tov("int x = @;\n", {"-E1"});
    EXPECT_FALSE(contains(f.err, "^")) << f.err;
}

TEST(TovLexer, SourceLinesAreCopiedWithS) {
    TovRun r = run_tov("int x;\nvoid f(void)\n{\n  # 4\n  x = 1;\n}\n", {"-S"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[; ;t.c: 4: x = 1;\n\"4\n[e = _x -> 1 `i ]")) << r.out;
    EXPECT_FALSE(contains(r.out, ": # 4")) << r.out;  // lines starting with "#" are not kept
}
