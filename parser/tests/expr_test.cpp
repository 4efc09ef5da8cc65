// Expressions: trees, conversions, type checks and constant evaluation.
#include <gtest/gtest.h>

#include "tov_run.h"

using namespace tovtest;

namespace {
const char *kDecls =
    "int i, j; unsigned u; char c; long l; int *p; long *lp; int a[10]; const int k = 1;\n"
    "struct s { int m; char n; } st, *sp;\n"
    "int f3(int, int, int); int fv(const char *, ...); int f6(int,int,int,int,int,int);\n";

// The first statement record of a function whose body is `body`.
std::string stmt(const std::string &body, std::string *err = nullptr) {
    TovRun r = run_tov(std::string(kDecls) + "void t(void) { " + body + " }\n");
    if (err) *err = r.err;
    std::string rec = records(r.out);
    size_t p = rec.find("[f ]\n");
    p = rec.find("[e ", p);
    if (p == std::string::npos) return "(none) " + r.err;
    return rec.substr(p + 3, rec.find(" ]\n", p) - p - 3);
}
}  // namespace

TEST(TovExpr, Trees) {
    struct Case {
        const char *body;
        const char *tree;
    } cases[] = {
        {"i = i + 1;", "= _i + _i -> 1 `i"},
        {"i++;", "++ _i -> 1 `i"},
        {"++i;", "=+ _i -> 1 `i"},
        {"i = j * 3 + 4 << 1;", "= _i << + * _j -> 3 `i -> 4 `i -> 1 `i"},
        {"i = j ? 1 : 2;", "= _i ? != _j -> 0 `i : -> 1 `i -> 2 `i"},
        {"i = (j, 2);", "= _i ; _j -> 2 `i"},
        {"f3(1, 2, 3);", "( _f3 (3 , , -> 1 `i -> 2 `i -> 3 `i"},
        {"f6(1, 2, 3, 4, 5, 6);", "( _f6 (4 , , , , , -> 1 `i -> 2 `i -> 3 `i -> 4 `i -> 5 `i -> 6 `i"},
        {"fv(\"x\", 1);", "( _fv , (. -> :s 1 `*Cc -> 1 `i"},
        {"i = a[2];", "= _i *U + &U _a * -> -> 2 `i `x -> -> # `i `i `x"},
        {"i = 2[a];", "= _i *U + &U _a * -> -> 2 `i `x -> -> # `i `i `x"},
        {"p = p + i;", "= _p + _p * -> _i `x -> -> # `i `i `x"},
        {"i = lp - lp;", "= _i -> / - -> _lp `x -> _lp `x -> -> # `l `i `x `i"},
        {"i = sp->n;", "= _i -> . *U _sp 1 `i"},
        {"i = st.m;", "= _i . _st 0"},
        {"i = sizeof(long);", "= _i -> -> # `l `ui `i"},
        {"i = sizeof \"abc\";", "= _i -> -> 4 `ui `i"},
        {"i = !j;", "= _i -> ! != _j -> 0 `i `i"},
        {"l = i;", "= _l -> _i `l"},
        {"i = (char)l;", "= _i -> -> _l `c `i"},
        // a cast of a constant is the constant of the type, cut as asked
        {"u = (unsigned)0x12345;", "= _u -> 9029 `ui"},
        {"i = (signed char)200;", "= _i -> -> -56 `c `i"},
        {"l = (long)(unsigned char)0x1FF;", "= _l -> 255 `l"},
        // and so is a cast of an expression of constants, at its own types
        {"c = (unsigned char)(200 + 100);", "= _c -> -> 44 `uc `c"},
        {"i = (int)(70000L * 2);", "= _i -> 8928 `i"},
        {"i = (int)(-1 < 0u);", "= _i -> 0 `i"},
        {"i = (int)((unsigned long)0 < 2474408209ul);", "= _i -> 1 `i"},
        {"u = (unsigned)(-7 / 2);", "= _u -> 65533 `ui"},
        {"i = (int)(1 / 0);", "= _i / -> 1 `i -> 0 `i"},
        // a mask with every bit of a signed left operand is that bit pattern
        {"i |= 0x8000;", "=| _i -> -32768 `i"},
        {"i ^= 0xFFFF;", "=^ _i -> -1 `i"},
        {"i = 0x8000;", "= _i -> -> 32768 `ui `i"},
        {"i &= 0x18000;", "=& _i -> -> 98304 `l `i"},
    };
    for (const Case &c : cases) EXPECT_EQ(stmt(c.body), c.tree) << c.body;
}

TEST(TovExpr, ComparisonsAndPointerChecks) {
    std::string err;
    EXPECT_EQ(stmt("i = p == 0;", &err), "= _i -> == _p -> -> 0 `i `*i `i");
    EXPECT_TRUE(err.empty()) << err;
    stmt("i = p == 5;", &err);
    EXPECT_TRUE(contains(err, "(208)")) << err;
    stmt("i = p == lp;", &err);
    EXPECT_TRUE(contains(err, "(366)")) << err;
    stmt("i = i < u;", &err);
    EXPECT_TRUE(contains(err, "(373)")) << err;
    stmt("i = i < 3u;", &err);
    EXPECT_TRUE(contains(err, "(355)")) << err;
    stmt("i = 3 < u;", &err);
    EXPECT_FALSE(contains(err, "(35")) << err;
    stmt("u = c + u;", &err);
    EXPECT_TRUE(contains(err, "(373)")) << err;
    stmt("l = l + u;", &err);
    EXPECT_TRUE(err.empty()) << err;
}

TEST(TovExpr, TypeCheckMessages) {
    struct Case {
        const char *body;
        const char *number;
    } cases[] = {
        {"k = 2;", "(364)"},   {"3 = i;", "(202)"},     {"i = *i;", "(981)"},     {"i = st;", "(181)"},
        {"i = i.m;", "(196)"}, {"i = st.zz;", "(255)"}, {"i = i % 1.5;", "(205)"}, {"i = nosuch;", "(192)"},
        {"i = f3(1);", "(187)"}, {"i = f3(1,2,3,4);", "(186)"}, {"i = i(2);", "(183)"}, {"i = (struct s)i;", "(191)"},
        {"p = 5;", "(357)"},   {"i = p;", "(358)"},     {"p = lp;", "(359)"},     {"i = 1 +;", "(195)"},
    };
    for (const Case &c : cases) {
        std::string err;
        stmt(c.body, &err);
        EXPECT_TRUE(contains(err, c.number)) << c.body << ": " << err;
    }
}

// What a void pointer points to is neither read nor stored, and a void
// call gives no value; the void expressions that are only evaluated, and
// the pointer itself, are taken as they are.
TEST(TovExpr, VoidObjectsAreNeitherReadNorStored) {
    auto errors = [](const char *body) {
        return run_tov("void *vp, *vq; char c; int i; void vf(void); void vg(int);\n"
                       "void t(void) { " + std::string(body) + " }\n").err;
    };
    for (const char *body : {"*vp = 1;", "vp[3] = 1;", "c = *vp;", "c = vp[1];", "*vp += 1;", "(*vp)++;",
                             "c = (char)*vp;", "vg(*vp);", "i = vf();"}) {
        const std::string err = errors(body);
        EXPECT_TRUE(contains(err, "(206)")) << body << ": " << err;
    }
    for (const char *body : {"*vp;", "(void)*vp;", "vq = &*vp;", "vf();", "(void)vf();", "vp = vq;",
                             "i = vp == vq;", "c = *(char *)vp;", "vp = (char *)vq;"}) {
        const std::string err = errors(body);
        EXPECT_TRUE(err.empty()) << body << ": " << err;
    }
}

// A call with more arguments than a call can take says so once, and not
// that the function's parameters were left without arguments.
TEST(TovExpr, CallWithTooManyArgumentsIsReportedOnce) {
    std::string params, args;
    for (int i = 0; i < 200; ++i) {
        params += std::string(i ? ", " : "") + "char p" + std::to_string(i);
        args += i ? ",1" : "1";
    }
    TovRun r = run_tov("int f(" + params + ");\nint g(void) { return f(" + args + "); }\n");
    EXPECT_EQ(r.status, 1);
    const size_t first = r.err.find("(3402)");
    ASSERT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("(3402)", first + 1), std::string::npos) << r.err;
    EXPECT_FALSE(contains(r.err, "(187)")) << r.err;
}

// A chain of operators deeper than the passes take is refused with one
// message, which keeps its number however far along the line it stands; a
// long chain within the limit is taken.
TEST(TovExpr, OverlongOperatorChainIsRefusedOnce) {
    std::string chain;
    for (int i = 0; i < 100000; ++i) chain += " + v";
    TovRun r = run_tov("int v;\nvoid f(void) { v = 0" + chain + "; v = 1; }\n");
    EXPECT_EQ(r.status, 1);
    const size_t first = r.err.find("(295) expression too complex");
    ASSERT_NE(first, std::string::npos) << r.err.substr(0, 300);
    EXPECT_EQ(r.err.find("(", first + 1), std::string::npos) << r.err.substr(0, 300);
    r = run_tov("int v;\nvoid f(void) { v = 0" + chain.substr(0, 900 * 4) + "; }\n");
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 300);
}

TEST(TovExpr, ConstantEvaluationInTheTargetSizes) {
    // array bounds are evaluated: the declaration shows the count
    struct Case {
        const char *bound;
        const char *count;
    } cases[] = {
        {"3 * 4 + 1", "13"}, {"1 << 33", "2"}, {"-7 / 2 + 5", "2"}, {"(1 == 1) + (2 > 3)", "1"},
        {"0x7fffffff + 0x7fffffff + 4", "2"}, {"~0 & 15", "15"},
        // unsigned int is 16 bits: it wraps, compares and divides as such
        {"(0u - 1) / 65535u + 1", "2"}, {"(0u - 1 > 0) + 1", "2"}, {"(0u - 1) >> 12", "15"},
        {"(-1 < 1u) + 3", "3"}, {"(4000000000ul > 5) + 1", "2"}, {"(int)(0xFFFFFFFFul / 16ul >> 24) ", "15"},
    };
    for (const Case &c : cases) {
        TovRun r = run_tov(std::string("enum { V = ") + c.bound + " };\nint a[V];\n");
        EXPECT_EQ(r.status, 0) << c.bound << r.err;
        EXPECT_TRUE(contains(r.out, std::string("[c E1 ") + c.count + " .. ]")) << c.bound << "\n" << r.out;
    }
    TovRun z = run_tov("enum { V = 1 / 0 };\n");
    EXPECT_EQ(z.status, 1);
    EXPECT_TRUE(contains(z.err, "(3400)")) << z.err;
    TovRun m = run_tov("int a[7 % 2];\n");
    EXPECT_TRUE(contains(m.out, "[v _a `i -> % -> 7 `i -> 2 `i `x e ]") ||
                contains(m.out, "[v _a `i -> % -> 7 `i -> 2 `i `x 1 e ]") || m.status != 0)
        << m.out;
}

TEST(TovExpr, DeepNestingGivesAMessageNotACrash) {
    std::string e(5000, '(');
    e += "1";
    e += std::string(5000, ')');
    TovRun r = run_tov("int i;\nvoid f(void) { i = " + e + "; }\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "(295)")) << r.err.substr(0, 400);
}

// Message 373 (and 355 beside a constant) is due only where a signed value
// that may be negative is made unsigned without being cut to fewer bits.
TEST(TovExpr, SignedToUnsignedWarningOnlyWhereASignCanChange) {
    const char *decls =
        "int i, j; unsigned u, ua, ub; unsigned char b, ba, bb; signed char sc; char c; long l;\n"
        "unsigned long ul, ut; unsigned *up; unsigned char *bp; int f(int); unsigned g(unsigned char);\n"
        "struct bits { unsigned lo : 4; unsigned hi : 4; } bf;\n"
        "enum colour { RED, GREEN } e;\n";
    struct Case {
        const char *body;
        const char *options;
        const char *message;  // "" for none
    } cases[] = {
        // unsigned operands with each other and with non-negative constants
        {"u = ua + ub;", "", ""},
        {"u = ua * ub - 1;", "", ""},
        {"ul = ut + 1;", "", ""},
        {"b = ba + bb;", "", ""},
        {"b = bb - ba;", "", ""},              // cut to a byte: the low bits whatever the sign
        {"u = b + 1000;", "", ""},
        {"i = b + 1000;", "", ""},
        {"u = b * 4 + bb;", "", ""},
        {"up[b] = u + b;", "", ""},
        {"*bp = *bp + 1;", "", ""},
        {"u = b << 1;", "", ""},
        {"u = (b & 0x0f) | 0x80;", "", ""},
        {"u = ba / bb + ba % bb;", "", ""},
        {"u = ba > bb ? ba : bb;", "", ""},
        {"u = bf.lo + bf.hi;", "", ""},
        {"u = u * g(b - 1);", "", ""},
        {"ul = b * 300L;", "", ""},
        {"u = e;", "", ""},
        {"u = -1;", "", ""},                    // a constant is never reported
        {"u = i < j;", "", ""},
        // a value that can be negative made unsigned of the same size or wider
        {"u = i;", "", "(373)"},
        {"u = u + i;", "", "(373)"},
        {"u = ba - bb;", "", "(373)"},
        {"ul = i + 1;", "", "(373)"},
        {"u = sc * u;", "", "(373)"},
        {"u = c + u;", "", "(373)"},
        {"u = ~b;", "", "(373)"},
        {"u = u * f(1);", "", "(373)"},
        {"u = -b;", "", "(373)"},
        {"i = i < u;", "", "(373)"},
        {"i = i == u;", "", "(373)"},
        {"i = i < 3u;", "", "(355)"},
        {"i = i / 3u;", "", "(355)"},
        {"i = 3 < u;", "", ""},
        // equality with a constant the signed value can hold gives the same answer
        {"i = f(1) == 'Q';", "-U", ""},
        {"i = i != 10u;", "", ""},
        {"i = i == 40000u;", "", "(373)"},
        // plain char made unsigned by the option
        {"u = c + u;", "-U", ""},
        {"i = c == 'a';", "-U", ""},
    };
    for (const Case &c : cases) {
        std::vector<std::string> options;
        if (*c.options) options.push_back(c.options);
        TovRun r = run_tov(std::string(decls) + "void t(void) { " + c.body + " }\n", options);
        EXPECT_EQ(r.status, 0) << c.body << r.err;
        if (*c.message) {
            EXPECT_TRUE(contains(r.err, c.message)) << c.body << " " << c.options << ": " << r.err;
        } else {
            EXPECT_FALSE(contains(r.err, "(373)") || contains(r.err, "(355)"))
                << c.body << " " << c.options << ": " << r.err;
        }
    }
}

// A function's pointer levels belong to its return type: a function returning
// a pointer decays to a pointer to the function like any other, and a typedef
// of a pointer type as the return type is the pointer written out.
TEST(TovExpr, PointersToFunctionsReturningPointers) {
    const std::string decls =
        "int i; struct s { int m; }; int *gr(int); long *lr(int); int ir(int); int **pp(void);\n"
        "const char *cs(int); struct s *sr(int); int tw(int); int (*pk(int))(int);\n"
        "typedef int (*unop)(int); unop pk2(int); typedef int *(*pf)(int); pf h; pf ch(int);\n";
    struct Case {
        const char *decl;
        const char *body;
        const char *first;    // the first statement record, or null
        const char *message;  // expected message, or "" for none
    } cases[] = {
        {"int *(*g)(int) = gr;", "g = gr;", "= _g &U _gr", ""},
        {"", "h = gr;", "= _h &U _gr", ""},
        {"int *(*g)(int);", "i = *g(1) + *h(2);", nullptr, ""},
        {"const char *(*cf)(int) = cs;", "cf = cs; i = *cf(1);", nullptr, ""},
        {"struct s *(*sf)(int) = sr;", "i = sf(1)->m;", nullptr, ""},
        {"int (*(*ff)(int))(int) = pk;", "i = ff(0)(3);", nullptr, ""},
        {"int (*(*ff)(int))(int) = pk2;", "ff = pk2; ff = pk;", nullptr, ""},
        {"unop (*uf)(int) = pk;", "uf = pk2; i = uf == pk;", nullptr, ""},
        {"int *(*tab[2])(int) = {gr, gr};", "tab[1] = gr; i = *tab[0](2);", nullptr, ""},
        {"pf tab[] = {gr};", "tab[0] = gr; i = tab[0] == gr;", nullptr, ""},
        {"struct hd { int *(*get)(int); } hh = {gr};", "hh.get = gr; i = *hh.get(1);", nullptr, ""},
        {"int *via(int *(*f)(int), int k);", "via(gr, 1); via(h, 2);", nullptr, ""},
        {"int *(*g)(int);", "i = g == gr; i = g != 0; i = gr != g;", "= _i -> == _g &U _gr `i", ""},
        {"int **(*gp)(void) = pp;", "gp = pp; i = **gp();", nullptr, ""},
        {"", "h = ch(1); i = *ch(0)(2);", nullptr, ""},
        // mismatched return types keep their messages
        {"int *(*g)(int);", "g = lr;", nullptr, "(359)"},
        {"int *(*g)(int);", "g = ir;", nullptr, "(359)"},
        {"int (*g)(int);", "g = gr;", nullptr, "(359)"},
        {"", "i = gr;", nullptr, "(358)"},
        // a pointer that is itself volatile or const points to what it was
        // declared to: its value goes to a plain pointer, and *vp is plain
        {"int *volatile vp; int *q;", "q = vp; *vp = 1;", "= _q -> _vp `*i", ""},
        {"int *const cp = 0; const int *q;", "q = cp; i = *cp;", "= _q -> _cp `*Ci", ""},
        {"int *volatile vp; long *lq;", "lq = vp;", nullptr, "(359)"},
    };
    for (const Case &c : cases) {
        TovRun r = run_tov(decls + c.decl + "\nvoid t(void) { " + c.body + " }\n");
        std::string rec = records(r.out);
        if (*c.message) {
            EXPECT_TRUE(contains(r.err, c.message)) << c.decl << " " << c.body << ": " << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 0) << c.decl << " " << c.body << ": " << r.err;
        EXPECT_FALSE(contains(r.err, "(")) << c.decl << " " << c.body << ": " << r.err;
        if (c.first) {
            size_t p = rec.find("[e ", rec.find("[f ]\n"));
            if (p == std::string::npos) {
                ADD_FAILURE() << c.body << ": no statement\n" << rec;
                continue;
            }
            EXPECT_EQ(rec.substr(p + 3, rec.find(" ]\n", p) - p - 3), c.first) << c.body;
        }
    }
}
