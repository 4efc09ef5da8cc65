// #define, #undef and macro expansion, run end to end.
#include <gtest/gtest.h>

#include <string>

#include "prexel_run.h"

using namespace prexeltest;

namespace {

// The text lines of a run: markers and empty lines left out.
std::string text_lines(const std::string &out) {
    std::string r, line;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '\n') {
            line.push_back(out[i]);
            continue;
        }
        if (!line.empty() && line[0] != '#') r += line + "\n";
        line.clear();
    }
    return r;
}

struct Case {
    const char *defs, *use, *out;
};

void expect_cases(const Case *cases, size_t n) {
    PrexelRun p;
    for (size_t i = 0; i < n; ++i) {
        const Case &c = cases[i];
        RunResult r = p.text(std::string(c.defs) + "\n" + c.use + "\n");
        EXPECT_EQ(text_lines(r.out), std::string(c.out) + "\n") << c.defs << " | " << c.use << "\n" << r.err;
        EXPECT_EQ(r.status, 0) << c.defs << " | " << c.use << "\n" << r.err;
    }
}

}  // namespace

TEST(PrexelMacros, ObjectAndFunctionLikeExpansion) {
    const Case cases[] = {
        {"#define N 3", "x = N;", "x = 3;"},
        {"#define E", "a E b E", "a b"},
        {"#define f (x)", "f", "(x)"},  // a blank before "(": object-like
        {"#define sq(x) x*x\n#define N 3", "sq(N) sq( a + 1 )", "3*3 a + 1*a + 1"},
        {"#define z() 0", "z() z ( )", "0 0"},
        {"#define two(a,b) [a|b]", "two((1,2),{3) two(\"a,b\",')')", "[(1,2)|{3] [\"a,b\"|')']"},
        {"#define two(a,b) [a|b]", "two( x ,  y  z )", "[x|y z]"},
        {"#define id(x) x", "id(a/* c */b) id(\n1\n)", "a b 1"},
        {"#define t\t1 \t +  2  ", "t", "1 + 2"},
        {"#define m(x) x\n#undef m", "m(1)", "m(1)"},
        {"#undef never", "ok", "ok"},
        {"#define fn(x) x", "fn + fn", "fn + fn"},
        {"#define str(x) #x", "str(a  \"b\\n\"   c)", "\"a \\\"b\\\\n\\\" c\""},
        {"#define str(x) # x\n#define N 1", "str(N)", "\"N\""},
        {"#define cat(a,b) a##b\n#define xy 42", "cat(x,y) cat(x, y) cat(1,2)", "42 42 12"},
        {"#define cat(a,b) a ## b\n#define x 1", "cat(x,x) cat(,x) cat(+,+) cat(-,>)", "xx x ++ ->"},
        {"#define cat(a,b) a##b\n#define xcat(a,b) cat(a,b)\n#define P pre", "xcat(P,P) cat(P,P)", "prepre PP"},
        {"#define glue(a) a ## _tail", "glue(head)", "head_tail"},
    };
    expect_cases(cases, std::size(cases));
}

// The classic hard cases of rescanning.
TEST(PrexelMacros, RescanningStopsAtMacrosBeingExpanded) {
    const Case cases[] = {
        {"#define A A + 1", "A", "A + 1"},
        {"#define a b\n#define b a", "a b", "a b"},
        {"#define f(x) (x)", "f(f(1))", "((1))"},
        {"#define f(x) g(x)\n#define g(x) f(x)", "f(1)", "f(1)"},
        {"#define f(x) x\n#define g f", "g(2) g (3)", "2 3"},
        {"#define AND &&\n#define f(x) x", "f(AND) f(f)", "&& f"},
        {"#define obj f\n#define f(x) <x>", "obj(1) obj", "<1> f"},
    };
    expect_cases(cases, std::size(cases));
}

// Two tokens that meet at the edge of an expansion are kept apart.
TEST(PrexelMacros, TokensAtTheEdgeOfAnExpansionStayApart) {
    const Case cases[] = {
        {"#define f(x) -x", "f(-1) f(1) -f(1)", "- -1 -1 - -1"},
        {"#define p +\n#define id(x) x", "p+ +p id(+)+ x+p", "+ + + + + + x+ +"},
        {"#define E", "-E- a E b", "- - a b"},
        {"#define id(x) x", "id(x)y id(1.0f) id(i)-- id(a)(b)", "x y 1.0f i-- a(b)"},
        {"#define L <\n#define id(x) x", "L<id(=)", "< < ="},
    };
    expect_cases(cases, std::size(cases));
}

TEST(PrexelMacros, LineAndFileNames) {
    PrexelRun p;
    p.file("dir/h.h", "__FILE__ __LINE__\n");
    p.file("t.c", "\n\n__LINE__ __FILE__\n#include \"dir/h.h\"\n");
    RunResult r = p.run({"t.c"});
    EXPECT_EQ(text_lines(r.out), "3 \"t.c\"\n\"dir/h.h\" 1\n") << r.err;
}

TEST(PrexelMacros, LineStopsAtTheLargestNumberWhereTheMarkersDo) {
    PrexelRun p;
    std::string text = "#line 2147483646\na\n";
    for (int i = 0; i < 12; ++i) text += "\n";
    text += "b __LINE__\n";
    p.file("t.c", text);
    RunResult r = p.run({"t.c"});
    EXPECT_NE(r.out.find("# 2147483647\nb 2147483647\n"), std::string::npos) << r.out;
}

// A call over several lines gives one output line; the next line gets a
// marker so that the line numbers still match.
TEST(PrexelMacros, CallsOverSeveralLines) {
    PrexelRun p;
    RunResult r = p.text(
        "#define max(a,b) ((a)>(b)?(a):(b))\n"
        "x = max(max(1,\n"
        "  2),\n"
        "  3);\n"
        "y\n"
        "#define f(x) [x]\n"
        "f\n"
        "(4) f\n"
        "+ 1\n");
    EXPECT_EQ(r.out,
              "\n# 1 \"t.c\"\n\n"
              "x = ((((1)>(2)?(1):(2)))>(3)?(((1)>(2)?(1):(2))):(3));\n"
              "\n# 5\ny\n\n"
              "[4] f\n+ 1\n")
        << r.err;
}

TEST(PrexelMacros, RedefinitionWithAnotherBodyNamesTheFirstDefinition) {
    PrexelRun p;
    RunResult r = p.text("#define A(x) x + 1\n#define A(y) y + 1\n#define A(x) x+1\nA(2)\n");
    EXPECT_EQ(text_lines(r.out), "2+1\n");
    EXPECT_NE(r.err.find("(111)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"A\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("t.c\" on line 1"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("(111)"), r.err.rfind("(111)")) << r.err;  // the same body again is fine
    r = p.text("#define X 1\n#define X 1\n");
    EXPECT_FALSE(reported(r, 111)) << r.err;
    r = p.text("#define __LINE__ 7\n__LINE__\n");
    EXPECT_TRUE(reported(r, 111)) << r.err;
    EXPECT_EQ(text_lines(r.out), "7\n");
}

TEST(PrexelMacros, BadDefinitionsAndCalls) {
    PrexelRun p;
    struct Bad {
        const char *in;
        unsigned number;
    } cases[] = {
        {"#define\n", 112},
        {"#define 3 x\n", 112},
        {"#define f(a b) a\n", 112},
        {"#define f(a,1) a\n", 112},
        {"#define s \"abc\n", 113},
        {"#undef 3\n", 114},
        {"#define f(x) x\nf(1\n", 116},
        {"#define c(a) a ## ;\n", 137},
        {"#define c(a) a ##\n", 138},
        {"#define f(a,b) a\nf(1)\n", 171},
        {"#define f(x) x\nf(1,2)\n", 171},
        {"#define f(x) # y\nf(1)\n", 172},
        {"#define g(x) x ## \"s\"\ng(a)\n", 169},
        {"#define A 1\n#undef A junk\n", 163},
    };
    for (const Bad &c : cases) {
        RunResult r = p.text(c.in);
        EXPECT_TRUE(reported(r, c.number)) << c.in << r.err;
    }
    // A call cut off by the end of input names the file it was read from.
    RunResult r = p.text("#define f(x) x\nf(1\n");
    EXPECT_NE(r.err.find("t.c: 3: (116)"), std::string::npos) << r.err;
    // The line after a bad definition is read as usual.
    r = p.text("#define f(a b) a\nnext\n");
    EXPECT_EQ(text_lines(r.out), "next\n");
    EXPECT_EQ(r.status, 1);
    // A missing argument expands to nothing, also when stringised.
    r = p.text("#define f(a,b) <a|#b|b>\nf(1)\n");
    EXPECT_EQ(text_lines(r.out), "<1|\"\"|>\n");
}

TEST(PrexelMacros, MoreThan31ParametersOrArguments) {
    PrexelRun p;
    std::string params, args;
    for (int i = 0; i < 32; ++i) {
        params += (i ? ",p" : "p") + std::to_string(i);
        args += (i ? "," : "") + std::to_string(i);
    }
    RunResult r = p.text("#define f(" + params + ") p0 p30 p31\nf(" + args + ")\n");
    EXPECT_TRUE(reported(r, 148)) << r.err;
    EXPECT_EQ(text_lines(r.out), "0 30 p31\n");
    r = p.text("#define g(a) a\ng(" + args + ")\n");
    EXPECT_TRUE(reported(r, 151)) << r.err;
    EXPECT_TRUE(reported(r, 171)) << r.err;
    EXPECT_EQ(text_lines(r.out), "0\n");
}

// Limits: each reports its message and the run goes on without writing past
// a buffer.
TEST(PrexelMacros, LimitsAreReportedAndCut) {
    PrexelRun p;
    // 1000 nested expansions.
    std::string chain;
    for (int i = 0; i < 1001; ++i) chain += "#define m" + std::to_string(i) + " m" + std::to_string(i + 1) + "\n";
    RunResult r = p.text(chain + "m0 tail\nafter\n");
    EXPECT_TRUE(reported(r, 115)) << r.err.substr(0, 300);
    EXPECT_NE(r.err.find("\"m999\""), std::string::npos) << r.err.substr(0, 300);
    EXPECT_NE(r.err.find("\"m0\""), std::string::npos) << r.err.substr(0, 300);
    EXPECT_NE(r.out.find("after\n"), std::string::npos);
    // A shorter chain is fine.
    r = p.text(chain.substr(0, chain.find("#define m900 ")) + "m0\n");
    EXPECT_EQ(text_lines(r.out), "m900\n") << r.err.substr(0, 300);

    // An expansion longer than the expansion buffer is cut.
    std::string ones;
    for (int i = 0; i < 5000; ++i) ones += "1 ";
    r = p.text("#define L " + ones + "\nL\nnext\n");
    EXPECT_TRUE(reported(r, 153)) << r.err.substr(0, 300);
    std::string lines = text_lines(r.out);
    EXPECT_EQ(lines.substr(lines.size() - 5), "next\n");
    EXPECT_LT(lines.size(), 8200u);
    // A stringised argument that does not fit is dropped whole.
    r = p.text("#define S(x) <#x>\nS(" + std::string(9000, 'a') + ")\n");
    EXPECT_TRUE(reported(r, 153));
    EXPECT_EQ(text_lines(r.out), "<>\n");

    // Arguments longer than the argument buffer.
    std::string big;
    for (int i = 0; i < 9; ++i) big += std::string(7999, 'b') + "\\\n";
    r = p.text("#define f(x) 1\nf(" + big + ")\nnext\n");
    EXPECT_TRUE(reported(r, 149)) << r.err.substr(0, 300);
    EXPECT_NE(r.out.find("next\n"), std::string::npos);

    // A pasted text longer than its limit keeps the left operand (the right
    // one comes from a macro expanded after "##", which reads its argument).
    std::string digits;
    for (int i = 0; i < 5; ++i) digits += std::string(7000, '7') + "\\\n";
    r = p.text("#define D(x) x\n#define catD(a) a ## D\ncatD(q)(" + digits + ")\n");
    EXPECT_TRUE(reported(r, 155)) << r.err.substr(0, 300);
    EXPECT_EQ(text_lines(r.out).substr(0, 2), "q\n");
}

// A macro removed or replaced while text of its expansion is still being
// read: the stream must not refer to a released record (the sanitizer build
// catches a use after free).
TEST(PrexelMacros, UndefineWhileItsExpansionIsRead) {
    PrexelRun p;
    RunResult r = p.text(
        "#define f(x) <x>\n"
        "#define g f\n"
        "g\n"
        "#undef g\n"
        "#define f(x) [x]\n"
        "g f(1)\n");
    EXPECT_FALSE(r.signalled);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(text_lines(r.out), "f\ng [1]\n");
}
