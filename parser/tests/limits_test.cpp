// Nesting that tov follows by recursion is taken up to a limit and refused
// beyond it with a message, before the stack runs out (the sanitizer build
// runs these too); numbers kept in 16 bits are refused before they wrap.
#include <gtest/gtest.h>

#include <functional>

#include "tov_run.h"

using namespace tovtest;

namespace {
std::string repeat(const std::string &s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}
}  // namespace

TEST(TovLimits, NestingUpToTheLimitIsTakenBeyondItRefused) {
    struct Shape {
        const char *what;
        std::function<std::string(int)> source;
        int most;
        unsigned message;
    } shapes[] = {
        {"array dimensions", [](int n) { return "char a" + repeat("[1]", n) + ";\n"; }, 200, 3403},
        {"qualified pointer levels", [](int n) { return "int " + repeat("* const ", n) + "p;\n"; }, 200, 3403},
        {"pointer levels", [](int n) { return "int " + repeat("*", n) + "p;\n"; }, 16, 286},
        {"typedefs of typedefs",
         [](int n) {
             std::string s = "typedef char t0[1];\n";
             for (int i = 1; i < n; ++i) s += "typedef t" + std::to_string(i - 1) + " t" + std::to_string(i) + "[1];\n";
             return s + "t" + std::to_string(n - 1) + " v;\n";
         },
         200, 3430},
        {"nested structure definitions",
         [](int n) { return repeat("struct { char c; ", n) + "int x; " + repeat("} m; ", n - 1) + "} v;\n"; }, 200,
         3431},
    };
    for (const Shape &s : shapes) {
        TovRun ok = run_tov(s.source(s.most));
        EXPECT_EQ(ok.status, 0) << s.what << "\n" << ok.err.substr(0, 400);
        TovRun refused = run_tov(s.source(s.most + 1));
        EXPECT_EQ(refused.status, 1) << s.what;
        EXPECT_TRUE(contains(refused.err, "(" + std::to_string(s.message) + ")")) << s.what << "\n"
                                                                                   << refused.err.substr(0, 400);
    }
}

// Far beyond the limits the input is read over, not followed.
TEST(TovLimits, DeepInputIsRefusedQuickly) {
    const std::string inputs[] = {
        "char a" + repeat("[1]", 4000) + ";\n",
        repeat("struct { char c; ", 4000) + "int x; " + repeat("} m; ", 3999) + "} v;\n",
        "int x = sizeof(int " + std::string(100000, '*') + ");\n",
    };
    for (const std::string &in : inputs) {
        TovRun r = run_tov(in);
        EXPECT_EQ(r.status, 1) << in.substr(0, 40);
        EXPECT_NE(r.err.find(") "), std::string::npos) << in.substr(0, 40);
    }
}

TEST(TovLimits, SixteenBitNumbersAreRefusedBeforeTheyWrap) {
    struct Case {
        std::string source;
        unsigned message;
    } cases[] = {
        // a string number of its own for each string constant
        {"const char *p;\nvoid f(void) {\n" + repeat(" p = \"s\";\n", 32768) + "}\n", 3432},
        // three labels for each loop
        {"int x;\nvoid f(void) {\n" + repeat(" while (x) ;\n", 21846) + "}\n", 3429},
    };
    for (const Case &c : cases) {
        TovRun r = run_tov(c.source);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.err, "(" + std::to_string(c.message) + ")")) << r.err.substr(0, 400);
    }
    std::string names;
    for (int i = 0; i < 65536; ++i) names += "int n" + std::to_string(i) + ";\n";
    TovRun r = run_tov(names);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "(309)")) << r.err.substr(0, 400);
}
