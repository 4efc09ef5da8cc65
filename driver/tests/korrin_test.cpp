// The staged korrin run as a user runs it: help, chip selection, setup.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "options.h"
#include "testsupport.h"

using qeltest::RunOptions;
using qeltest::ScratchDir;

namespace {

qeltest::RunResult korrin(const std::vector<std::string> &args, RunOptions options = {}) {
    options.env_unset.push_back("KORRIN_OPTIONS");
    return qeltest::run_program(qeltest::stage_program("korrin"), args, options);
}

}  // namespace

TEST(Korrin, HelpListsEveryOptionAndStops) {
    ScratchDir dir;
    RunOptions in_dir;
    in_dir.cwd = dir.path();
    auto r = korrin({"--help", "--chip=QL14D84", "x.c"}, in_dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Zarvo C Compiler for Qel10/12/16 MCUs  V"), std::string::npos);
    for (const OptionEntry *row = option_table; row->order != 0; ++row) {
        if (!row->name || !row->help) continue;
        EXPECT_NE(r.out.find(" " + option_usage(row) + " "), std::string::npos) << row->name;
    }
    EXPECT_EQ(qeltest::list_files(dir.path()), std::vector<std::string>{});
}

TEST(Korrin, EveryAuthoredChipIsAccepted) {
    std::ifstream ini(QEL_SOURCE_DIR "/dat/korrin.ini");
    int chips = 0;
    for (std::string line; std::getline(ini, line);) {
        if (line.empty() || line[0] != '[') continue;
        std::string name = line.substr(1, line.find(']') - 1);
        ScratchDir dir;
        RunOptions in_dir;
        in_dir.cwd = dir.path();
        auto r = korrin({"--chip=" + name, "--rom=default", "--ram=default", "-Q", "--noexec", "x.c"}, in_dir);
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.out + r.err, "") << name;
        ++chips;
    }
    EXPECT_GE(chips, 3);
}

TEST(Korrin, BadChipAndBadOptionValuesFail) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> messages;
    } cases[] = {
        {{"x.c"}, {"(902)"}},
        {{"--chip=NOSUCH"}, {"(922)", "(902)"}},
        {{"--chip=QL14D84", "--rom=0-1-2"}, {"(906)"}},
        {{"--chip=QL14D84", "--ram=nosuch"}, {"(907)"}},
        {{"--chip=QL14D84", "--codeoffset=xyz"}, {"(928)"}},
        {{"--chip=QL14D84", "--checksum=0-7FF"}, {"(1243)"}},
        {{"--chip=QL14D84", "--getoption=brolk"}, {"(904)"}},
        {{"--chip=QL14D84", "--opt=fastest"}, {"(923)"}},
    };
    for (const auto &c : cases) {
        auto r = korrin(c.args);
        std::string shown = testing::PrintToString(c.args);
        EXPECT_EQ(r.status, 1) << shown;
        size_t at = 0;
        for (const std::string &m : c.messages) {
            at = r.out.find(m, at);
            EXPECT_NE(at, std::string::npos) << shown << " " << m << "\n" << r.out;
        }
    }
}

TEST(Korrin, SetupStoresTheInstallationDirectory) {
    ScratchDir config, inst;
    RunOptions options;
    options.env_set = {{"XDG_CONFIG_HOME", config.path().string()}};
    auto r = korrin({"--lang=fr", "--setup=" + inst.path().string()}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string settings = qeltest::read_file(config / "korrin" / "settings");
    EXPECT_NE(settings.find("instdir string " + inst.path().string() + "\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("language number 12\n"), std::string::npos) << settings;

    r = korrin({"--setup=" + (inst / "none").string(), "--chip=QL14D84"}, options);
    EXPECT_EQ(r.status, 8);
    EXPECT_NE(r.out.find("(1180)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(883)"), std::string::npos) << r.out;

    // Without an argument the directory that the program runs from is shown.
    r = korrin({"--setup"}, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(qeltest::stage_bin().parent_path().string() + "\n"), std::string::npos) << r.out;
}

// An error file naming a source, by any name, stops the run before the
// source is touched.
TEST(Korrin, ErrorFileNamingASourceIsRefused) {
    ScratchDir dir;
    const std::string text = "int main(void) { return 0; }\n";
    qeltest::write_file(dir / "hello.c", text);
    std::filesystem::create_symlink("hello.c", dir / "link.c");
    const std::string abs = (dir / "hello.c").string();
    const std::vector<std::vector<std::string>> cases = {
        {"--chip=QL14D84", "-Ehello.c", "hello.c"},
        {"--chip=QL14D84", "--noexec", "-Ehello.c", "hello.c"},
        {"--chip=QL14D84", "-E+hello.c", "hello.c"},
        {"--chip=QL14D84", "-E" + abs, "hello.c"},
        {"--chip=QL14D84", "-Elink.c", "hello.c"},
    };
    for (const auto &args : cases) {
        RunOptions options;
        options.cwd = dir.path();
        auto r = korrin(args, options);
        std::string shown = testing::PrintToString(args);
        EXPECT_EQ(r.status, 1) << shown;
        EXPECT_NE((r.out + r.err).find("(1445)"), std::string::npos) << shown << r.out << r.err;
        EXPECT_EQ(qeltest::read_file(dir / "hello.c"), text) << shown;
    }
}

// Standard output that cannot be written fails the run (the messages share
// the failed stream, so only the status tells).
TEST(Korrin, UnwritableStandardOutputFails) {
    const std::string korrin = qeltest::stage_program("korrin").string();
    auto r = qeltest::run_program("/bin/sh", {"-c", "exec \"$0\" --chipinfo >/dev/full", korrin});
    EXPECT_EQ(r.status, 1);
    r = qeltest::run_program("/bin/sh", {"-c", "exec \"$0\" --chipinfo >/dev/null", korrin});
    EXPECT_EQ(r.status, 0);
}

// Programs that run out of data memory on the one-bank Qel12 chip stop with
// the code generator's own messages, at the program's lines: a global too
// big for what the linker has (1250, never the linker's 1347 over common
// RAM), and a compiler temporary of a function (1360 at that function, not
// at the run-time library file read last).
TEST(Korrin, OutOfDataMemoryIsReportedAtTheProgram) {
    const struct {
        const char *source;
        const char *expected;
    } cases[] = {
        {"volatile unsigned char a[22];\nvoid main(void) { a[0] = 1; while (1); }\n", "p.c: 1: (1250)"},
        {"volatile unsigned char big[3];\nvolatile unsigned long a, b;\nvolatile unsigned char n;\n"
         "void calc(void)\n{\n    a = (a << n) * (b >> n) + (a / b) * (b % a);\n}\n"
         "void main(void) { calc(); while (1); }\n",
         "p.c: 5: (1360) no space for the auto variable _calc$"},
    };
    for (const auto &c : cases) {
        ScratchDir dir;
        qeltest::write_file(dir / "p.c", c.source);
        RunOptions options;
        options.cwd = dir.path();
        options.timeout_seconds = 120;
        auto r = korrin({"--chip=QL12A05", "p.c"}, options);
        const std::string log = r.out + r.err;
        EXPECT_EQ(r.status, 1) << log;
        EXPECT_NE(log.find(c.expected), std::string::npos) << c.expected << "\n" << log;
        EXPECT_EQ(log.find("(1347)"), std::string::npos) << log;
        // Every 1360 names the program's file (a library function's own
        // parameters, 1359, may rightly name its library file).
        for (size_t at = log.find("(1360)"); at != std::string::npos; at = log.find("(1360)", at + 1)) {
            const size_t line = log.rfind('\n', at);
            EXPECT_EQ(log.compare(line == std::string::npos ? 0 : line + 1, 4, "p.c:"), 0) << log;
        }
    }
}

// An object placed with @ must lie in memory the chip has: its registers at
// the foot of each bank or its RAM. The gap above the registers of a chip
// whose RAM starts higher up (or that has none in a bank) is refused.
TEST(Korrin, AbsoluteObjectOutsideTheChipsMemoryIsRefused) {
    const struct {
        const char *chip;
        const char *address;
        bool refused;
    } cases[] = {
        {"QL14A22", "0x30", true},  {"QL14A22", "0x20", true},   {"QL14A22", "0x1E", true},
        {"QL14A22", "0xA0", true},  {"QL14T12", "0xA0", true},   {"QL14A22", "0x1C", false},
        {"QL14A22", "0x40", false}, {"QL14A22", "0x8C", false},  {"QL14C80", "0x10C", false},
        {"QL14EA4", "0x191", false}, {"QL12A05", "0x03", false},
    };
    for (const auto &c : cases) {
        ScratchDir dir;
        qeltest::write_file(dir / "p.c", std::string("volatile unsigned char cell[4] @ ") + c.address +
                                             ";\nvoid main(void) { cell[3] = 1; while (1); }\n");
        RunOptions options;
        options.cwd = dir.path();
        options.timeout_seconds = 120;
        auto r = korrin({std::string("--chip=") + c.chip, "-q", "p.c"}, options);
        const std::string log = r.out + r.err;
        const std::string where = std::string(c.chip) + " " + c.address + "\n" + log;
        EXPECT_EQ(r.status, c.refused ? 1 : 0) << where;
        EXPECT_EQ(log.find("p.c: 1: (1262)") != std::string::npos, c.refused) << where;
    }
}

// A module compiled apart has no main (1091) and, linked into a program
// whose main and interrupt function both call its function, has no copy
// for the interrupt level (692): neither message names a file of the
// run-time library the build went through last.
TEST(Korrin, MessagesOfAModuleCompiledApartNameNoLibraryFile) {
    ScratchDir dir;
    qeltest::write_file(dir / "b.c", "unsigned char twice(unsigned char x) { return x + x; }\n");
    qeltest::write_file(dir / "p.c",
                        "volatile unsigned char INTCON @ 0x0B;\nunsigned char twice(unsigned char);\n"
                        "volatile unsigned char v;\nvoid interrupt isr(void) { v = twice(v); }\n"
                        "void main(void) { v = twice(3); while (1); }\n");
    RunOptions options;
    options.cwd = dir.path();
    options.timeout_seconds = 120;
    auto r = korrin({"--chip=QL14C80", "-q", "-c", "b.c"}, options);
    std::string log = r.out + r.err;
    EXPECT_EQ(r.status, 0) << log;
    EXPECT_NE(("\n" + log).find("\n(1091) "), std::string::npos) << log;
    EXPECT_EQ(log.find("lib/"), std::string::npos) << log;
    r = korrin({"--chip=QL14C80", "-q", "p.c", "b.obj"}, options);
    log = r.out + r.err;
    EXPECT_EQ(r.status, 1) << log;
    EXPECT_NE(log.find("p.c: 2: (692) function _twice"), std::string::npos) << log;
    EXPECT_EQ(log.find("lib/"), std::string::npos) << log;
}
