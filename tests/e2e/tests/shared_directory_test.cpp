// Builds that share a directory with each other and with the user's files:
// two different programs built at once in one directory, round after round,
// each leaving the HEX file its build alone makes; and the files a build
// makes for the C library's printf engine or its function list never take
// the place of a user's own files of those names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e_matrix.h"
#include "testsupport.h"

namespace shared_directory_test {

namespace fs = std::filesystem;
using namespace qeltest;

namespace {

// Two programs whose printf engines differ (other conversions), so that a
// build that took the other's intermediate files would make another image.
constexpr const char *kDecimal = R"(#include <stdio.h>
char text[16];
void main(void)
{
    sprintf(text, "%d", 42);
}
)";

constexpr const char *kStringAndHex = R"(#include <stdio.h>
char text[24];
const char *name = "qel";
void main(void)
{
    sprintf(text, "%s:%x", name, 255u);
}
)";

RunResult korrin(const fs::path &dir, const std::vector<std::string> &args) {
    RunOptions options;
    options.cwd = dir;
    options.timeout_seconds = 240;
    std::vector<std::string> words{"--chip=QL14C80"};
    words.insert(words.end(), args.begin(), args.end());
    return run_program(stage_program("korrin"), words, options);
}

// The HEX file of a program built alone in a directory of its own.
std::string built_alone(const std::string &name, const char *source) {
    ScratchDir dir;
    write_file(dir / (name + ".c"), source);
    const RunResult r = korrin(dir.path(), {name + ".c"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return read_file(dir / (name + ".hex"));
}

}  // namespace

TEST(SharedDirectory, ProgramsBuiltAtOnceEachKeepTheirOwnImage) {
    std::string decimal, hex;
    {
        std::thread other([&] { hex = built_alone("strhex", kStringAndHex); });
        decimal = built_alone("dec", kDecimal);
        other.join();
    }
    ASSERT_FALSE(decimal.empty());
    ASSERT_NE(decimal, hex);

    ScratchDir dir;
    write_file(dir / "dec.c", kDecimal);
    write_file(dir / "strhex.c", kStringAndHex);
    // Each round builds the same two programs again: one is enough where
    // the point is the sanitized toolchain (kE2eBuildOnly).
    const int rounds = kE2eBuildOnly ? 1 : 3;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        fs::remove(dir / "dec.hex");
        fs::remove(dir / "strhex.hex");
        RunResult first, second;
        std::thread other([&] { second = korrin(dir.path(), {"strhex.c"}); });
        first = korrin(dir.path(), {"dec.c"});
        other.join();
        ASSERT_EQ(first.status, 0) << first.out << first.err;
        ASSERT_EQ(second.status, 0) << second.out << second.err;
        EXPECT_EQ(read_file(dir / "dec.hex"), decimal);
        EXPECT_EQ(read_file(dir / "strhex.hex"), hex);
    }
    // Nothing of the printf engine's compilation is left in the directory.
    for (const char *extension : {".pre", ".tov", ".lst"}) EXPECT_FALSE(fs::exists(dir / (std::string("doprnt") + extension)));
}

TEST(SharedDirectory, UserFilesNamedLikeTheBuildsOwnStay) {
    ScratchDir dir;
    write_file(dir / "main.c", std::string(kDecimal) + "extern int twice(int);\nint four(void) { return twice(2); }\n");
    // A user's own source named like the library's printf source is a
    // source like any other: compiled beside the library's, not replaced.
    const std::string own_source = "int twice(int x)\n{\n    return x + x;\n}\n";
    write_file(dir / "doprnt.c", own_source);
    RunResult r = korrin(dir.path(), {"main.c", "doprnt.c"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(dir / "doprnt.c"), own_source);
    EXPECT_TRUE(fs::exists(dir / "main.hex"));

    // A preprocessed file and a function list of the user's own.
    fs::remove(dir / "doprnt.c");
    fs::remove(dir / "main.hex");
    write_file(dir / "main.c", kDecimal);
    write_file(dir / "doprnt.pre", "notes kept under a name of the printf engine\n");
    write_file(dir / "funclist", "functions to review\n");
    r = korrin(dir.path(), {"main.c"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(dir / "doprnt.pre"), "notes kept under a name of the printf engine\n");
    EXPECT_EQ(read_file(dir / "funclist"), "functions to review\n");
    EXPECT_EQ(message_numbers(r.out + r.err), std::vector<unsigned>{3711}) << r.out << r.err;
    EXPECT_TRUE(fs::exists(dir / "main.hex"));

    // A function list of an earlier build is replaced by this build's.
    write_file(dir / "funclist", "_gone: CODE, 16 0 4\nTotal: 4");
    r = korrin(dir.path(), {"main.c"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(message_numbers(r.out + r.err).empty()) << r.out << r.err;
    const std::string list = read_file(dir / "funclist");
    EXPECT_NE(list.find("_main: "), std::string::npos) << list;
    EXPECT_EQ(list.find("_gone"), std::string::npos) << list;
}

}  // namespace shared_directory_test
