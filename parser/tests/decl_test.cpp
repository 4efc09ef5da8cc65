// Declarations, initializers and their records.
#include <gtest/gtest.h>

#include "tov_run.h"

using namespace tovtest;

TEST(TovDecl, DeclarationRecords) {
    struct Case {
        const char *source;
        const char *record;
    } cases[] = {
        {"extern int f(void);\nint g(void) { return f(); }\n", "[v _f `(i 0 ef ]"},
        {"extern int x[];\nint g(void) { return x[1]; }\n", "[v _x `i -> 0 `x e ]"},
        {"int add(int a, int b) { return a + b; }\n", "[v _add `(i 1 ef2`i`i ]"},
        {"int pf(const char *f, ...) { return 0; }\n", "[v _pf `(i 1 ev`*Cc ]"},
        {"static unsigned char c;\n", "[v _c `uc 1 s ]"},
        {"char *const cp = 0;\n", "[v _cp `C*c 1 e ]"},
        {"int (*pa)[4];\n", "[v _pa `*F"},
        {"int *ap[4];\n", "[v _ap `*i -> -> 4 `i `x e ]"},
        {"void f(void) { static int s; s = 1; }\n", "`i 1 s s ]"},
        {"struct t { char a; int b; long c; } v;\n", "[s S1 `c 1 `i 1 `l 1 ]"},
        {"struct b { unsigned x : 3; unsigned : 2; unsigned y : 1; } v;\n", "[s S1 :3 `ui 1 :2 `ui 1 :1 `ui 1 ]"},
        {"union u { char a; long b; } v;\n", "[u S1 `c 1 `l 1 ]"},
        {"enum e { A, B = 5, C } v;\n", "[c E1 0 5 6 .. ]"},
        {"typedef int T; T v;\n", "[v _v `i 1 e ]"},
        {"int x @ 0x20;\n", "[v _x `i 1 e@32 ]"},
    };
    for (const Case &c : cases) {
        TovRun r = run_tov(c.source);
        EXPECT_TRUE(contains(records(r.out), c.record)) << c.source << "\n" << r.err << r.out;
    }
}

TEST(TovDecl, InitializerRecords) {
    struct Case {
        const char *source;
        const char *record;
    } cases[] = {
        {"int a[] = { 1, 2, 3 };\n", "[i _a\n:U ..\n-> 1 `i\n-> 2 `i\n-> 3 `i\n..\n]\n"},
        {"int a[] = { 1, 2, 3 };\n", "[v _a `i -> 3 `x e ]"},
        {"int a[4] = { 1 };\n", "[i _a\n:U ..\n-> 1 `i\n..\n]\n"},
        {"char s[] = \"hi\";\n", "[i _s\n:U ..\n-> 104 `c\n-> 105 `c\n-> 0 `c\n..\n]\n"},
        {"char s[2] = \"hi\";\n", "[i _s\n:U ..\n-> 104 `c\n-> 105 `c\n..\n]\n"},
        {"struct p { char a; int b; } v = { 1, 2 };\n", "[i _v\n:U ..\n:U ..\n-> -> 1 `i `c\n-> 2 `i\n..\n..\n]\n"},
        {"union u { char a; long b; } v = { 7 };\n", "[i _v\n:U ..\n:U ..\n-> -> 7 `i `c\n..\n..\n]\n"},
        {"int m[2][2] = { {1, 2}, {3, 4} };\n",
         "[i _m\n:U ..\n:U ..\n-> 1 `i\n-> 2 `i\n..\n:U ..\n-> 3 `i\n-> 4 `i\n..\n..\n]\n"},
        {"int x; int *p = &x;\n", "[i _p\n&U _x\n]\n"},
        {"struct b { unsigned x : 3; unsigned : 2; unsigned y : 1; } v = { 1, 1 };\n",
         "-> -> 1 `i `ui\n-> -> 0 `i `ui\n-> -> 1 `i `ui\n"},
        {"void f(void) { int a[] = { 1, 2 }; a[0] = 3; }\n", "[v _a `i -> 2 `x a ]"},
        {"void f(void) { int i = 4; i++; }\n", "[e = _i -> 4 `i ]"},
    };
    for (const Case &c : cases) {
        TovRun r = run_tov(c.source);
        EXPECT_EQ(r.status, 0) << c.source << r.err;
        EXPECT_TRUE(contains(records(r.out), c.record)) << c.source << "\n" << r.out;
    }
}

TEST(TovDecl, VolatilePointerInitialisedWithAnAddress) {
    TovRun r = run_tov("struct S { int a; } s;\nstruct S *volatile ps = &s;\n"
                       "void f(void) { struct S *volatile lp = &s; static struct S *volatile sp = &s; lp->a = sp->a; }\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(contains(records(r.out), "[i _ps\n-> &U _s `V*S1\n]\n")) << r.out;
}

// A typedef may take the name of the tag it first names, the tag completed
// later (a linked record refers to itself through the typedef), in a file's
// scope, a function's and a parameter list's.
TEST(TovDecl, TypedefNamedAsTheTagItIntroduces) {
    TovRun r = run_tov("typedef struct item item;\nstruct item { const item *next; int v; };\n"
                       "typedef union cell cell;\nunion cell { int i; char c[2]; };\n"
                       "item head; cell c;\nint f(void) { typedef struct loc loc; struct loc { int a; } x; loc *p = &x;"
                       " p->a = head.v; return p->a + c.i; }\n"
                       "int g(struct par *p);\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(contains(records(r.out), "[v _head `S")) << r.out;
}

// A function's address converted in an initializer to a typedef'd pointer
// type names an unnamed function type, which the later declarations of the
// typedef and the table use too: it is declared ahead of all of them.
TEST(TovDecl, TypeFirstNeededByAnInitializerIsDeclaredFirst) {
    TovRun r = run_tov("typedef int (*op_t)(int, int);\nint add(a, b) int a; int b; { return a + b; }\n"
                       "const op_t ops[] = { add };\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string rec = records(r.out);
    const size_t decl = rec.find("[v F");
    const size_t use = rec.find("`*F");
    ASSERT_NE(decl, std::string::npos) << rec;
    EXPECT_LT(decl, use) << rec;
    EXPECT_LT(decl, rec.find("[v _ops")) << rec;
}

TEST(TovDecl, ErrorsGiveTheirMessages) {
    struct Case {
        const char *source;
        const char *number;
    } cases[] = {
        {"int a[2] = { 1, 2, 3 };\n", "(240)"},
        {"int a[2] = { 1, 2, 3 };\n", "(241)"},
        {"extern int f(int);\nextern int f(long);\n", "(984)"},
        {"extern int f(int);\nextern int f(long);\n", "conflicting declarations"},
        {"int x; char x;\n", "(984)"},
        {"struct s { struct s inner; } v;\n", "(198)"},
        {"int (f[3])(void);\n", "(280)"},
        {"int f(void)(void);\n", "(281)"},
        {"int f(void)[3];\n", "(282)"},
        {"void v;\n", "(288)"},
        {"int a[0];\n", "(284)"},
        {"struct s { int a; int a; } v;\n", "(261)"},
        {"long short int x;\n", "(269)"},
        {"signed unsigned x;\n", "(273)"},
        {"int x\nint y;\n", "(314)"},
        {"typedef int t = 3;\n", "(238)"},
        {"extern int e = 3;\n", "(339)"},
        {"struct s { int a : 3; } v;\n", "(369)"},
        {"struct s {\n  unsigned lo : 4;\n  unsigned wide : 12;\n} v;\n", "     3:\t  unsigned wide : 12;"},
        {"struct s { unsigned wide : 12; } v;\n", "(741) bit-field of 12 bits is wider than 8 bits"},
        {"int f(a) int b; { return 0; }\n", "(291)"},
        // a tag of another kind is an error where it is only used, or where
        // the same scope has it, but a new tag where an inner scope declares it
        {"struct s { int a; };\nvoid f(void) { union s *x; }\n", "(979)"},
        {"struct s;\nunion s;\n", "(979)"},
        {"enum e { A };\nenum e { B };\n", "(1348)"},
    };
    for (const Case &c : cases) {
        TovRun r = run_tov(c.source);
        EXPECT_TRUE(contains(r.err, c.number)) << c.source << ": " << r.err;
    }
}

// A structure that would contain itself, directly or through another, is
// reported and the run ends with a failure, never running out of stack when
// its size is worked out.
TEST(TovDecl, StructureContainingItselfIsReported) {
    struct Case {
        const char *source;
        const char *number;
    } cases[] = {
        {"struct s { int a; struct s inner; };\nint x = sizeof(struct s);\n", "(198)"},
        {"struct s { int a; struct s v[4]; };\nstruct s g;\nint x = sizeof g;\n", "(198)"},
        {"struct A { struct B b; };\nstruct B { struct A a; };\nint y = sizeof(struct A);\n", "(198)"},
        {"struct C { int a; struct C; };\nint z = sizeof(struct C);\n", "(198)"},
        {"struct v { int x; struct v add(struct v a); };\nint s = sizeof(struct v);\n", "(263)"},
    };
    for (const Case &c : cases) {
        TovRun r = run_tov(c.source);
        EXPECT_TRUE(contains(r.err, c.number)) << c.source << ": " << r.err;
        EXPECT_EQ(r.status, 1) << c.source;
    }
}

// An object defined at file level with a struct or union that the file
// never completes has no size: each is reported at its own line, and one
// completed further on is not.
TEST(TovDecl, ObjectOfATypeNeverCompletedIsReportedAtItsLine) {
    TovRun r = run_tov("struct s;\nstruct s v;\nstruct t w, *p;\nextern struct s e;\nstruct t { int a; };\n"
                       "union u x;\nstatic struct t y;\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, ": 2: (198) undefined struct/union \"s\"")) << r.err;
    EXPECT_TRUE(contains(r.err, ": 6: (198) undefined struct/union \"u\"")) << r.err;
    EXPECT_FALSE(contains(r.err, "\"t\"")) << r.err;
    EXPECT_LT(r.err.find(": 2: "), r.err.find(": 6: ")) << r.err;
}

// A name given twice in one parameter list is an error; the same name in
// the lists of different declarators, or of a parameter's own type, is not.
TEST(TovDecl, ParameterNamedTwiceInOneList) {
    for (const char *source : {"int f(int a, int a) { return a; }\n", "int f(a, a) int a; { return a; }\n",
                               "int f(int (*p)(int a, int a));\n"}) {
        TovRun r = run_tov(source);
        EXPECT_EQ(r.status, 1) << source;
        EXPECT_TRUE(contains(r.err, "(278)")) << source << r.err;
    }
    TovRun r = run_tov("int (*f(int a))(int a);\nvoid (*sig(int s, void (*func)(int s)))(int s);\n"
                       "int h(int a), k(int a);\nstruct s { int (*fp)(int a, int b); int (*gp)(int a); };\n"
                       "int g(int (*p)(int a), int (*q)(int a)) { return p(1) + q(2); }\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.err, "(278)")) << r.err;
}

TEST(TovDecl, OldStyleFunctionWarnsOnceByName) {
    TovRun r = run_tov("int f(a, b) int a; int b; { return a + b; }\nint g(void) { return f(1, 2); }\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.err, "(349) non-prototyped function declaration for \"f\"")) << r.err;
    EXPECT_FALSE(contains(r.err, "for \"\"")) << r.err;
}

TEST(TovDecl, DeepDeclaratorsGiveAMessage) {
    std::string d(3000, '(');
    TovRun r = run_tov("int " + d + "x;\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
}

// Objects placed by the program: a bit of another variable, registers and
// their bits, and the addresses the pragma hands out in turn.
TEST(TovDecl, PlacedObjects) {
    struct Case {
        std::string source;
        std::vector<std::string> options;
        std::vector<std::string> records;
    } cases[] = {
        {"unsigned char v;\nbit b @ v ^ 3;\nbit c @ 0x13;\nbit d @ 0x13 ^ 2;\n",
         {"-B"},
         {"[v _b `b 1 e@_v+3 ]", "[v _c `b 1 e@19 ]", "[v _d `b 1 e@17 ]"}},
        {"sbit b1 @ 0x22 ^ 3;\nsbit b2 @ 0x88 ^ 1;\nsfr p = 0x90;\nsfr16 t = 0xFE;\n",
         {"-QQ,__sfr"},
         {"[v _b1 `Qb 1 e@19 ]", "[v _b2 `Qb 1 e@137 ]", "[v _p `Quc 1 e@144 ]", "[v _t `Qui 1 e@254 ]"}},
        {"#pragma abs_address 0x20+4\nint a;\nchar b[3];\nlong c;\n#pragma end_abs_address\nint d;\n",
         {"-QF,__fastcall16"},
         {"[v _a `i 1 e@36 ]", "[v _b `c -> -> 3 `i `x e@38 ]", "[v _c `l 1 e@41 ]", "[v _d `i 1 e ]"}},
        // an automatic pointer or parameter carries the qualifiers -A allows there
        {"void f(int *q) { int *p; p = q; }\n", {"-QX,bank1", "-Abank1"}, {"[v _q `X*i 1 r1 ]", "[v _p `X*i 1 a ]"}},
        {"int a = __builtin_ittype(int);\nint b = __builtin_ittype a;\n", {"-Ri"}, {"-> #T `i `i", "-> #T _a `i"}},
    };
    for (const Case &c : cases) {
        TovRun r = run_tov(c.source, c.options);
        EXPECT_EQ(r.status, 0) << c.source << "\n" << r.err;
        for (const std::string &rec : c.records) EXPECT_TRUE(contains(records(r.out), rec)) << rec << "\n" << r.out;
    }
}
