// Programs C does not allow, each refused with its numbered error and a
// failure status; and the diagnostics that only warn.
#include <gtest/gtest.h>

#include "tov_run.h"

using namespace tovtest;

namespace {
struct Case {
    std::string source;
    unsigned message;
    std::vector<std::string> options = {};
};

std::string number(unsigned n) { return "(" + std::to_string(n) + ")"; }
}  // namespace

TEST(TovInvalid, EachProgramFailsWithItsMessage) {
    const std::string string_start = "char s[] = \"ab";
    const Case cases[] = {
        // definitions given twice
        {"int f(void) { return 1; }\nint f(void) { return 2; }\n", 237},
        {"int x = 1;\nint x = 2;\n", 3513},
        // a case value the same as another once converted to the type switched on
        {"int f(int c) { switch (c) { case 0: return 1; case 65536L: return 2; } return 0; }\n", 3405},
        // redeclarations
        {"void f(void) { int a; int a; }\n", 3421},
        {"void f(void) { static char s; static char s; }\n", 3421},
        {"void f(int b) { int b; }\n", 3421},
        {"typedef int T;\ntypedef long T;\n", 984},
        {"static int x;\nint x;\n", 983},
        // types that can't be
        {"void a[3];\n", 288},
        {"struct s { void m; };\n", 288},
        {"int " + std::string(10000, '*') + "p;\n", 286},
        {"struct s { unsigned a : 0; };\n", 3422},
        {"struct s { unsigned a : -1; };\n", 3422},
        {"int x = sizeof(void);\n", 3423},
        {"int f(void);\nint x = sizeof f;\n", 3423},
        {"struct s;\nint x = sizeof(struct s);\n", 3423},
        {"extern char buf[];\nint x = sizeof buf;\n", 3423},
        {"struct s { unsigned b : 3; } v;\nint x = sizeof v.b;\n", 3424},
        {"struct s { unsigned b : 3; } v;\nunsigned *p = &v.b;\n", 3424},
        // array bounds
        {"int a[10 % 0];\n", 3400},
        {"int a[1 << 20];\n", 3425},
        {"int a[1 ? -1 : 2];\n", 284},
        // enumeration constants are ints
        {"enum e { A = 70000 };\n", 3426},
        {"enum e { A = 32767, B };\n", 3426},
        // initializers
        {"int a[] = \"x\";\n", 3427},
        // a NUL byte in the source, outside and inside a string
        {std::string("int x;\0\n", 8), 228},
        {string_start + std::string("\0", 1) + "cd\";\n", 228},
        // qualifiers only functions take
        {"interrupt int x;\n", 1275, {"-QI,interrupt"}},
        {"large int x;\n", 1275, {"-QL,large"}},
        {"using int x;\n", 1277, {"-QU,using"}},
        // a pointer whose size no integer type has can't be indexed
        {"far char *fp;\nchar c;\nvoid f(void) { c = fp[1]; }\n", 293, {"-QF3,far"}},
        // an interrupt function is called by the hardware alone
        {"void interrupt isr(void) { }\nvoid g(void) { isr(); }\n", 184, {"-QI,interrupt"}},
        // placed objects
        {"unsigned char v;\nbit b @ v ^ 8;\n", 1280, {"-B"}},
        {"unsigned char v;\nbit b @ v;\n", 236, {"-B"}},
        {"sbit b @ 0x22 ^ 9;\n", 842, {"-QQ,__sfr"}},
        {"sbit b @ 0x8A ^ 1;\n", 1280, {"-QQ,__sfr"}},
        {"sfr p = 0x20;\n", 1280, {"-QQ,__sfr"}},
        {"sfr16 t = 0xFF;\n", 1280, {"-QQ,__sfr"}},
        // two names that are one to the program
        {"int abcdefghijabcdefghijabcdefghij_1;\nint abcdefghijabcdefghijabcdefghij_2;\n", 3428},
    };
    for (const Case &c : cases) {
        TovRun r = run_tov(c.source, c.options);
        EXPECT_EQ(r.status, 1) << c.source << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, number(c.message))) << c.source << "\n" << r.err;
    }
}

TEST(TovInvalid, WarningsLeaveTheRunSuccessful) {
    const Case cases[] = {
        {"#pragma abs_address 0x20+4 junk\nint a;\n", 1345, {"-QF,__fastcall16"}},
        {"int abcdefghijabcdefghijabcdefghij_1;\n", 1390},
        {"far char *fp;\nchar *p;\nvoid f(void) { p = fp; }\n", 354, {"-QF3,far"}},
    };
    for (const Case &c : cases) {
        TovRun r = run_tov(c.source, c.options);
        EXPECT_EQ(r.status, 0) << c.source << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, number(c.message))) << c.source << "\n" << r.err;
    }
}

// Declarations C allows that look like the refused ones.
TEST(TovInvalid, ValidLookalikesPass) {
    const char *sources[] = {
        "typedef int T;\ntypedef int T;\nT v;\n",
        "static int f(void);\nint f(void) { return 0; }\nint g(void) { return f(); }\n",
        "static int x;\nextern int x;\nint g(void) { return x; }\n",
        "int x;\nint x;\nvoid f(void) { int y; y = x; { int z; z = y; } }\n",
        "struct s { unsigned a : 3; unsigned : 0; unsigned b : 2; } v;\n",
        "enum e { A = 32767, B = -32768 };\n",
        "int a[1 ? 2 : -1];\nint b[10 % 3];\nchar c[] = \"x\";\nchar *p = \"y\";\n",
        "struct s { int a; };\nint x = sizeof(struct s) + sizeof(int *);\n",
    };
    for (const char *src : sources) {
        TovRun r = run_tov(src);
        EXPECT_EQ(r.status, 0) << src << "\n" << r.err;
        EXPECT_EQ(r.err, "") << src;
    }
}

// A report made before the input is read carries no position.
TEST(TovInvalid, ReportBeforeTheInputHasNoPosition) {
    qeltest::ScratchDir dir;
    qeltest::RunResult r =
        qeltest::run_program(qeltest::stage_program("tov"), {(dir / "none.c").string(), (dir / "o.tov").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("(141) ", 0), 0u) << r.err;
}
