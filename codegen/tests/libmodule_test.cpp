// Modules compiled without main (the object C library's modules), through
// the staged driver: what other modules rely on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

std::string compile_module(const std::string &chip, const std::string &source) {
    qeltest::ScratchDir dir;
    qeltest::write_file(dir / "m.c", source);
    qeltest::RunOptions opt;
    opt.cwd = dir.path();
    const qeltest::RunResult r = qeltest::run_program(qeltest::stage_program("korrin"),
                                                      {"--chip=" + chip, "-Q", "--runtime=default,-clib", "-S", "m.c"}, opt);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return qeltest::read_file(dir / "m.as");
}

// The callee's parameter area is in another module, in a bank only the
// assembler knows: every byte written there, at any offset, is written with
// that area selected, whatever the caller's own frame selected in between.
TEST(LibraryModule, ArgumentsOfACalleeElsewhereSelectItsBank) {
    const std::string source =
        "extern unsigned long g(const char *s, char **end, int base, unsigned char *neg);\n"
        "long f(const char *s, char **end, int base)\n"
        "{\n"
        "    unsigned char negative;\n"
        "    unsigned long v = g(s, end, base, &negative);\n"
        "    return negative ? -(long)v : (long)v;\n"
        "}\n";
    for (const char *chip : {"QL14C80", "QL14EC13"}) {
        SCOPED_TRACE(chip);
        std::istringstream lines(compile_module(chip, source));
        std::string line, selected;
        unsigned stores = 0;
        while (std::getline(lines, line)) {
            if (line.find("\tbanksel\t") == 0 || line.find("\tmovlb ") == 0 || line.find("\tbcf\tstatus, 5") == 0 ||
                line.find("\tbsf\tstatus, 5") == 0 || line.find("\tbcf\tstatus, 6") == 0 || line.find("\tbsf\tstatus, 6") == 0)
                selected = line;
            if (line.find("\tmovwf\t") == 0 && line.find("?_g") != std::string::npos) {
                ++stores;
                EXPECT_EQ(selected, "\tbanksel\t?_g") << "before " << line;
            }
        }
        EXPECT_GE(stores, 6u);  // s, base and the pointer to negative, two bytes each
    }
}

// Each function lists its own hardware-stack use: the caller's module
// counts a call into the library as one level.
TEST(LibraryModule, ListsTheStackUseOfItsFunctions) {
    const std::string as = compile_module("QL14C80",
                                          "unsigned char first(const char *s) { return s[0]; }\n"
                                          "unsigned char twice(unsigned char x) { return x + x; }\n");
    EXPECT_NE(as.find(";;   stack use _first 2\n"), std::string::npos) << "a read through a pointer to any target "
                                                                          "calls the string-table routine";
    EXPECT_NE(as.find(";;   stack use _twice 1\n"), std::string::npos);
}

// A Qel12 call reaches only the first half of a page: a library module
// gives each of its functions a stub there, and a call of a function of
// another module goes through that stub.
TEST(LibraryModule, Qel12CallsBetweenModulesGoThroughStubs) {
    const std::string as = compile_module("QL12C20",
                                          "extern int g(int x);\n"
                                          "int f(int x) { return g(x) + 1; }\n");
    EXPECT_NE(as.find("entry__f:\n\tljmp\t_f\n"), std::string::npos) << as;
    EXPECT_NE(as.find("\tglobal\tentry__g\n"), std::string::npos);
    EXPECT_NE(as.find("\tfcall\tentry__g\n"), std::string::npos);
    EXPECT_EQ(as.find("\tfcall\t_g\n"), std::string::npos);
}

}  // namespace
