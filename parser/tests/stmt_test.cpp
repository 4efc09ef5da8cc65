// Statements and function bodies.
#include <gtest/gtest.h>

#include "tov_run.h"

using namespace tovtest;

namespace {
std::string body(const std::string &src, std::string *err = nullptr) {
    TovRun r = run_tov(src);
    if (err) *err = r.err;
    return records(r.out);
}
}  // namespace

TEST(TovStmt, FunctionBodyOrder) {
    std::string out = body("int f(int a) { int l; l = a; return l; }\n");
    EXPECT_TRUE(contains(out, "[v _f `(i 1 ef1`i ]\n{\n[e :U _f ]\n[v _a `i 1 r1 ]\n[f ]\n[v _l `i 1 a ]\n"
                              "[e = _l _a ]\n[e ) _l ]\n[e $UE 1  ]\n[e :UE 1 ]\n}\n"))
        << out;
}

TEST(TovStmt, FunctionsReturningPointersHaveBodies) {
    std::string err;
    std::string out = body("char *f(char *p) { return p; }\nvoid **g(void) { return 0; }\n", &err);
    EXPECT_TRUE(err.empty()) << err;
    EXPECT_TRUE(contains(out, "[e :U _f ]\n")) << out;
    EXPECT_TRUE(contains(out, "[e :U _g ]\n")) << out;
    // A pointer to a function is still an object.
    out = body("int (*fp)(void);\n", &err);
    EXPECT_TRUE(err.empty()) << err;
    EXPECT_FALSE(contains(out, "[e :U _fp ]")) << out;
}

TEST(TovStmt, Loops) {
    EXPECT_TRUE(contains(body("void f(void) { while (1) { } }\n"), "[e :U 3 ]\n{\n}\n[e :U 2 ]\n[e $U 3  ]\n[e :U 4 ]\n"));
    std::string w = body("int x; void f(void) { while (x) { } }\n");
    EXPECT_TRUE(contains(w, "[e $U 2  ]\n[e :U 3 ]\n{\n}\n[e :U 2 ]\n[e $ != _x -> 0 `i 3  ]\n[e :U 4 ]\n")) << w;
    std::string d = body("int x; void f(void) { do { } while (0); }\n");
    EXPECT_FALSE(contains(d, "[e $ ")) << d;
    std::string c = body("int x; void f(void) { do { continue; } while (x); }\n");
    EXPECT_TRUE(contains(c, "[e $U 2  ]\n}\n[e :U 2 ]\n")) << c;
    // A continue inside a switch continues the loop around it: the loop's
    // continue label is placed.
    std::string s = body("int x; void f(void) { for (;;) { switch (x) { case 0: continue; } x = 1; } }\n");
    EXPECT_TRUE(contains(s, "[e $U 4  ]\n")) << s;
    EXPECT_TRUE(contains(s, "[e :U 4 ]\n")) << s;
}

TEST(TovStmt, SwitchTable) {
    std::string out = body("int x; void f(void) { switch (x) { case 1: x = 2; break; case 3: default: x = 0; } }\n");
    EXPECT_TRUE(contains(out, "[e [\\ _x , $ -> 1 `i 4\n , $ -> 3 `i 5\n 6 ]\n")) << out;
    std::string err;
    body("int x; void f(void) { switch (x) { case 1: case 1: break; } }\n", &err);
    EXPECT_TRUE(contains(err, "(3405)")) << err;
}

TEST(TovStmt, GotoAndLabels) {
    std::string err;
    std::string out = body("int x; void f(void) { goto done; x = 1; done: x = 2; }\n", &err);
    EXPECT_TRUE(contains(err, "(345)")) << err;  // x = 1 cannot be reached
    EXPECT_TRUE(contains(out, "[e $U 2  ]")) << out;
    EXPECT_TRUE(contains(out, "[e :U 2 ]")) << out;
    body("void f(void) { goto nowhere; }\n", &err);
    EXPECT_TRUE(contains(err, "(254)")) << err;
}

TEST(TovStmt, Messages) {
    struct Case {
        const char *source;
        const char *number;
    } cases[] = {
        {"int x; int f(void) { if (x) return 1; }\n", "(343)"},
        {"char h(void) { return; }\n", "(344)"},
        {"void f(void) { break; }\n", "(243)"},
        {"void f(void) { default: ; }\n", "(245)"},
        {"void f(void) { case 1: ; }\n", "(246)"},
        {"void f(void) { while (1) { case 1: ; } }\n", "(246)"},
        {"void f(void) { for (;;) { default: ; } }\n", "(245)"},
        {"int x; void f(void) { else x = 1; }\n", "(248)"},
        {"void f(void) { l: ; l: ; }\n", "(247)"},
        {"double d; void f(void) { switch (d) { } }\n", "(242)"},
        {"void f(void) { return 1; }\n", "(204)"},
        {"int x; void f(void) { for (;;) { } x = 1; }\n", "(345)"},
        {"int f(void) { 1 }\n", "(312)"},
        // Initial values must be known at build time, an automatic
        // aggregate's too (it is copied from a static one).
        {"int g; int h = g + 1;\n", "(188)"},
        {"int g; struct p { int a, b; } s = { 1, g };\n", "(188)"},
        {"void f(int lo) { struct p { int a, b; } s = { lo, 1 }; }\n", "(188)"},
        {"void f(int lo) { int a[2] = { 1, lo }; }\n", "(188)"},
        {"void f(void) { int x; static int *p = &x; }\n", "(188)"},
    };
    for (const Case &c : cases) {
        std::string err;
        body(c.source, &err);
        EXPECT_TRUE(contains(err, c.number)) << c.source << ": " << err;
    }
    std::string err;
    body("void g(void) { }\nint x; void f(void) { for (;;) { if (x) break; } x = 1; }\n", &err);
    EXPECT_TRUE(err.empty()) << err;
    // Addresses of static objects, their members and elements, functions,
    // strings, sizes and enumeration constants are known at build time.
    body("struct s { int a; char b[3]; } st; int arr[4]; void g(void) { }\n"
         "enum e { E1 = 3 };\n"
         "int *p1 = &arr[2], *p2 = arr + 1; char *p3 = &st.b[1]; void (*fp)(void) = g;\n"
         "const char *tab[] = { \"x\", 0 }; int v = sizeof(struct s) * 2 + E1;\n"
         "unsigned ad = (unsigned)&st; char *p4 = (char *)0x20; float fl = 1.5 * 2;\n"
         "void f(int lo) { static int *sp = &arr[3]; int loc[3] = { 1, E1, sizeof(int) }; int x = lo; }\n",
         &err);
    EXPECT_TRUE(err.empty()) << err;
}

TEST(TovStmt, DeepBlocksGiveAMessageNotACrash) {
    std::string src = "void f(void) " + std::string(5000, '{') + std::string(5000, '}') + "\n";
    TovRun r = run_tov(src);
    EXPECT_EQ(r.status, 1);
}

// A switch over the limit of case labels says so once, not at every label
// after the limit.
TEST(TovStmt, TooManyCaseLabelsIsReportedOnce) {
    std::string src = "int x; void f(void) { switch (x) {\n";
    for (int i = 0; i < 600; ++i) src += "case " + std::to_string(i) + ": x = 1; break;\n";
    TovRun r = run_tov(src + "} }\n");
    EXPECT_EQ(r.status, 1);
    const size_t first = r.err.find("(308)");
    ASSERT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("(308)", first + 1), std::string::npos) << r.err;
}

TEST(TovStmt, PragmaRecords) {
    std::string out = body("#pragma interrupt_level 9\n#pragma warning disable 359,360\n#pragma warning push\n"
                           "#pragma warning pop\n#pragma config FOSC = HS WDTE=OFF\n#pragma varlocate 1 a b\n"
                           "#pragma varlocate bank2 c\n#pragma regarg noregarg\nint f(int a) { return a; }\n");
    for (const char *rec : {"[p l 9 ]", "[p n 359,360 ]", "[p k ]", "[p o ]", "[p x FOSC=HS ]", "[p x WDTE=OFF ]",
                            "[p L a 1 ]", "[p L b 1 ]", "[p L c \"bank2\" ]", "[v _f `(i 1 e1`i ]"})
        EXPECT_TRUE(contains(out, rec)) << rec << "\n" << out;
}

TEST(TovStmt, PrintfCheckRecordsTheFeatures) {
    TovRun r = run_tov("#pragma printf_check printf\nint printf(const char *, ...);\n"
                       "void f(long l) { printf(\"%-08.3lx %d\", l, 3); }\n",
                       {"-fp"});
    ASSERT_EQ(r.status, 0) << r.err;
    // LEFT FILL WIDTH PRECISION LONG HEXLOWCASE TEN CUSTOM_PRINTF
    unsigned long mask = (1u << 3) | (1u << 2) | (1u << 15) | (1u << 16) | (1u << 4) | (1u << 22) | (1u << 7) |
                         (1u << 23);
    EXPECT_TRUE(contains(r.out, "[p f _printf " + std::to_string(mask) + " ]")) << r.out;
    // A checked function with a parameter before the format: its format is
    // not read, but the unnamed arguments still add what their types allow.
    TovRun sp = run_tov("#pragma printf_check sprintf\nint sprintf(char *, const char *, ...);\n"
                        "char b[8]; void f(void) { sprintf(b, \"%s\", \"x\"); }\n",
                        {"-fp"});
    ASSERT_EQ(sp.status, 0) << sp.err;
    EXPECT_TRUE(contains(sp.out, "[p f _sprintf " + std::to_string((1u << 23) | 0x5C008u) + " ]")) << sp.out;
    // A pointer to an int may take the count of %n, one to a long that of %ln.
    TovRun count = run_tov("#pragma printf_check sprintf\nint sprintf(char *, const char *, ...);\n"
                           "char b[8]; int n; long ln; void f(void) { sprintf(b, \"%n%ln\", &n, &ln); }\n",
                           {"-fp"});
    ASSERT_EQ(count.status, 0) << count.err;
    EXPECT_TRUE(contains(count.out, "[p f _sprintf " + std::to_string((1u << 23) | 0x1C008u | (1u << 9) | (1u << 4)) + " ]"))
        << count.out;
    TovRun bad = run_tov("#pragma printf_check printf\nint printf(const char *, ...);\n"
                         "void f(void) { printf(\"%d\", 1L); printf(\"%\"); }\n");
    EXPECT_TRUE(contains(bad.err, "(328)")) << bad.err;
    EXPECT_TRUE(contains(bad.err, "(969)")) << bad.err;
}

// A "*" in a conversion takes an argument of its own, and the conversion
// goes on at the next argument: each argument is checked against its place.
TEST(TovStmt, PrintfStarTakesAnArgumentOfItsOwn) {
    const std::string head = "#pragma printf_check printf\nint printf(const char *, ...);\n";
    TovRun good = run_tov(head + "void f(int w, char *s) { printf(\"%*d|%.*s|%-*.*x\", w, 3, w, s, w, 2, 7u); }\n",
                          {"-fp"});
    ASSERT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.err, "");
    // STAR WIDTH TEN PRECISION STRING LEFT HEXLOWCASE CUSTOM_PRINTF
    unsigned long mask =
        (1u << 17) | (1u << 15) | (1u << 7) | (1u << 16) | (1u << 18) | (1u << 3) | (1u << 22) | (1u << 23);
    EXPECT_TRUE(contains(good.out, "[p f _printf " + std::to_string(mask) + " ]")) << good.out;
    struct Case {
        const char *call;
        const char *message;
    } cases[] = {
        {"printf(\"%*d\", w);", "(331)"},         // the value is missing
        {"printf(\"%*d\", w, 3, 4);", "(324)"},   // one too many
        {"printf(\"%*d\", 3L, 4);", "(328)"},     // the width is an int
        {"printf(\"%.*s\", w, w);", "(330)"},     // %s takes a pointer to char
        {"printf(\"%n\", s);", "(330)"},          // %n one to int
        {"printf(\"%q%d\", w, w);", "(325)"},     // no conversion: the checking ends
    };
    for (const Case &c : cases) {
        TovRun r = run_tov(head + "void f(int w, char *s) { " + c.call + " }\n");
        EXPECT_TRUE(contains(r.err, c.message)) << c.call << "\n" << r.err;
    }
}

// Functions returning pointers are definitions like any other, and the
// prototype file declares every defined function in C that a C compiler reads.
TEST(TovStmt, PrototypeFileOfPointerAndFunctionTypes) {
    qeltest::ScratchDir dir;
    qeltest::write_file(dir / "t.c",
                        "typedef int (*handler)(char);\n"
                        "struct s { int a; };\n"
                        "int x;\n"
                        "int f(char c, long l) { return c + l; }\n"
                        "static unsigned char g(void) { return 1; }\n"
                        "int *p(void) { return &x; }\n"
                        "int (*getf(int k))(char) { return 0; }\n"
                        "void h(handler hh, struct s *ps, const char *fmt, ...) { }\n"
                        "float fl(double d, unsigned u) { return d; }\n"
                        "enum { N = 4 };\n"
                        "void m(int a[][N + 1], char (*b)[sizeof(long)], int c[2][3]) { }\n"
                        "int main(void) { return *p() + g() + (getf(1) == 0); }\n");
    qeltest::RunOptions ro;
    ro.cwd = dir.path();
    qeltest::RunResult r = qeltest::run_program(qeltest::stage_program("tov"), {"-pt.proto", "t.c", "t.tov"}, ro);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const std::string proto = qeltest::read_file(dir / "t.proto");
    EXPECT_EQ(proto,
              "extern signed int f(signed char, signed long);\n"
              "static unsigned char g(void);\n"
              "extern signed int * p(void);\n"
              "extern signed int (* getf(signed int))(signed char);\n"
              "extern void h(signed int (*)(signed char), struct s *, signed char const *, ...);\n"
              "extern float fl(double, unsigned int);\n"
              "extern void m(signed int (*)[(N+1)], signed char (*)[sizeof(signed long)], signed int (*)[3]);\n"
              "extern signed int main(void);\n");
    if (std::system("command -v gcc >/dev/null 2>&1") == 0) {
        qeltest::write_file(dir / "check.c", "struct s { int a; };\nenum { N = 4 };\n" + proto);
        EXPECT_EQ(std::system(("gcc -fsyntax-only -x c '" + (dir / "check.c").string() + "'").c_str()), 0);
    }
}

// The cross-reference records of tov are what the lister reads: uses and
// definitions of every name, by source file.
TEST(TovStmt, CrossReferenceRecordsReadByTheLister) {
    qeltest::ScratchDir dir;
    qeltest::write_file(dir / "t.c", "# 1 \"t.c\"\nint x;\nint f(int a) { return a + x; }\n");
    qeltest::RunOptions ro;
    ro.cwd = dir.path();
    qeltest::RunResult r = qeltest::run_program(qeltest::stage_program("tov"), {"-Ct.crf", "t.c", "t.tov"}, ro);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const std::string crf = qeltest::read_file(dir / "t.crf");
    EXPECT_NE(crf.find("~t.c\nx 1\n#x 1\n"), std::string::npos) << crf;
    EXPECT_NE(crf.find("#f 2\n"), std::string::npos) << crf;
    EXPECT_NE(crf.find("#a 2\n"), std::string::npos) << crf;
    r = qeltest::run_program(qeltest::stage_program("morvid"), {"-ot.lst", "t.crf"}, ro);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const std::string listing = qeltest::read_file(dir / "t.lst");
    for (const char *row : {"x    t.c      1#    2", "f    t.c      2#", "a    t.c      2#"})
        EXPECT_NE(listing.find(row), std::string::npos) << row << "\n" << listing;
}
