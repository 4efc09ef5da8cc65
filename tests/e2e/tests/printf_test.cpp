// printf of the C library: the texts that printf.c expects, printed by the
// host's printf with the same formats and arguments; the printing engine a
// program links holds only the conversions its formats use.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_matrix.h"
#include "testsupport.h"

namespace {

template <typename... Args>
void expectHostText(int n, const char *want, const char *format, Args... args) {
    char host[64];
    // Every case passes a literal format; the template only hides it from the compiler.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int count = std::snprintf(host, sizeof host, format, args...);
#pragma GCC diagnostic pop
    EXPECT_EQ(std::string(host), want) << "case " << n << ": " << format;
    EXPECT_EQ(count, static_cast<int>(std::string(want).size())) << "case " << n;
}

// The size of the printing engine in a program that prints one value with
// the conversion; 0 when the build fails or the symbol file lacks it.
unsigned long doprntSize(const char *chip, const char *type, const char *conversion) {
    qeltest::ScratchDir dir;
    qeltest::write_file(dir / "p.c", std::string("#include <stdio.h>\nchar buf[40];\nvolatile ") + type +
                                          " v;\nvoid main(void) { sprintf(buf, \"" + conversion +
                                          "\", v); }\n");
    qeltest::RunOptions options;
    options.cwd = dir.path();
    options.timeout_seconds = 240;
    const qeltest::RunResult r = qeltest::run_program(qeltest::stage_program("korrin"),
                                                      {std::string("--chip=") + chip, "--output=intel", "p.c"}, options);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::istringstream sym(qeltest::read_file(dir / "p.sym"));
    std::string line;
    while (std::getline(sym, line)) {
        std::istringstream words(line);
        std::string name, value;
        if (words >> name >> value && name == "__size_of_doprnt") return std::stoul(value, nullptr, 16);
    }
    return 0;
}

}  // namespace

#include "../programs/printf_cases.h"

#define PF0(n, want, f) expectHostText(n, want, f);
#define PF1(n, want, f, a) expectHostText(n, want, f, a);
#define PF2(n, want, f, a, b) expectHostText(n, want, f, a, b);

TEST(PrintfProgram, ExpectedTextsAreTheHostsPrintf) {
    PRINTF_CASES
    PRINTF_FLOAT_CASES
}

// Where the programs are only built (the sanitizer build), on one of the
// chips: the other builds the same sources again.
TEST(PrintfProgram, OnlyIntegerConversionsLinkASmallerEngine) {
    if (!std::filesystem::exists(qeltest::stage_program("genmar"))) GTEST_SKIP() << "no staged genmar";
    std::vector<const char *> chips = {"QL14C80", "QL14EC13"};
    if (qeltest::kE2eBuildOnly) chips.erase(chips.begin());
    for (const char *chip : chips) {
        SCOPED_TRACE(chip);
        const unsigned long ten = doprntSize(chip, "int", "%d");
        const unsigned long fixed = doprntSize(chip, "double", "%f");
        EXPECT_GT(ten, 0u);
        EXPECT_LT(ten, fixed);
    }
}
