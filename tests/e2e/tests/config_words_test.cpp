// Configuration words and ID locations set from C through qel.h: for a chip
// of each family the words reach the HEX file at the chip's addresses (read
// back by srec_cat) and the memory summary counts them; a word the chip does
// not have, a value wider than its words, a word set twice and a setting by
// name are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hexcheck.h"
#include "testsupport.h"

namespace config_words_test {

namespace fs = std::filesystem;
using namespace qeltest;

namespace {

RunResult korrin(const fs::path &dir, std::vector<std::string> args) {
    RunOptions o;
    o.cwd = dir;
    o.timeout_seconds = 120;
    return run_program(stage_program("korrin"), args, o);
}

// The 16-bit little-endian words srec_cat reads at word addresses
// [first, first + count) of an Intel HEX file (-1 where nothing is stored).
std::vector<int> hex_words(const fs::path &hex, uint32_t first, uint32_t count, std::string &error) {
    const fs::path bin = hex.string() + ".words.bin";
    const uint32_t lo = first * 2, hi = (first + count) * 2;
    // Unstored bytes fill as 0xFF 0xFF, which no 12- or 14-bit word can be.
    RunResult r = run_program("/bin/sh", {"-c",
                                          "srec_cat \"$0\" -intel -crop " + std::to_string(lo) + " " +
                                              std::to_string(hi) + " -fill 0xFF " + std::to_string(lo) + " " +
                                              std::to_string(hi) + " -offset -" + std::to_string(lo) +
                                              " -o \"$1\" -binary",
                                          hex.string(), bin.string()});
    if (r.status != 0) {
        error = "srec_cat failed: " + r.err;
        return {};
    }
    const std::vector<unsigned char> bytes = read_bytes(bin);
    std::vector<int> words;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const int w = bytes[i] | bytes[i + 1] << 8;
        words.push_back(w == 0xFFFF ? -1 : w);
    }
    return words;
}

struct Placed {
    const char *chip;
    std::vector<std::pair<std::string, std::string>> sources;  // name, text (all built together)
    uint32_t config_at;
    std::vector<int> config;
    uint32_t id_at;
    std::vector<int> id;
    const char *config_summary;  // the summary's line of the configuration words
};

const Placed kPlaced[] = {
    {"QL12C20",
     {{"main.c", "#include <qel.h>\n__CONFIG(WDTDIS & XT & UNPROTECT);\n__IDLOC(1F3A);\n"
                 "void main(void) { for (;;) ; }\n"}},
     0xFFF, {0xFF9}, 0x800, {0x1, 0xF, 0x3, 0xA},
     "Configuration bits   used     1h (     1) of     1h word "},
    {"QL14C80",
     {{"main.c", "#include <qel.h>\n__CONFIG(WDTDIS & HS & PWRTEN);\n__IDLOC7(0x12, 0x34, 0x56, 0x7F);\n"
                 "void main(void) { for (;;) ; }\n"}},
     0x2007, {0x3FF2}, 0x2000, {0x12, 0x34, 0x56, 0x7F},
     "Configuration bits   used     1h (     1) of     1h word "},
    // The second word set in the first module and the first word in the
    // second: each lands at its own address.
    {"QL14EC13",
     {{"main.c", "#include <qel.h>\n__CONFIG2(LVPDIS & STVRDIS);\n__IDLOC(0042);\n"
                 "void main(void) { for (;;) ; }\n"},
      {"part.c", "#include <qel.h>\n__CONFIG(WDTDIS & INTIO);\nunsigned char part;\n"}},
     0x8007, {0x3FE4, 0x1DFF}, 0x8000, {0x0, 0x0, 0x4, 0x2},
     "Configuration bits   used     2h (     2) of     2h words"},
    // Five words, the first and the last set; the others stay unprogrammed.
    {"QL14EF32",
     {{"main.c", "#include <qel.h>\n__CONFIG5(0x1234);\n__CONFIG(WDTDIS);\n__IDLOC7(1, 2, 3, 4);\n"
                 "void main(void) { for (;;) ; }\n"}},
     0x8007, {0x3FE7, -1, -1, -1, 0x1234}, 0x8000, {1, 2, 3, 4},
     "Configuration bits   used     2h (     2) of     5h words"},
};

TEST(ConfigWords, ReachTheHexAtTheChipsAddressesAndTheSummary) {
    if (!have_srec_cat()) GTEST_SKIP() << "srec_cat missing";
    for (const Placed &c : kPlaced) {
        SCOPED_TRACE(c.chip);
        ScratchDir d;
        std::vector<std::string> args = {std::string("--chip=") + c.chip, "-Oprog.hex"};
        for (const auto &[name, text] : c.sources) {
            write_file(d / name, text);
            args.push_back(name);
        }
        const RunResult r = korrin(d.path(), args);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        std::string error;
        EXPECT_EQ(hex_words(d / "prog.hex", c.config_at, uint32_t(c.config.size()), error), c.config) << error;
        EXPECT_EQ(hex_words(d / "prog.hex", c.id_at, uint32_t(c.id.size()), error), c.id) << error;
        EXPECT_NE(r.out.find(c.config_summary), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("ID Location space    used     4h (     4) of     4h"), std::string::npos) << r.out;
    }
}

// Without a configuration macro the words stay unprogrammed and the summary
// counts none (as before).
TEST(ConfigWords, LeftOutStayUnprogrammed) {
    if (!have_srec_cat()) GTEST_SKIP() << "srec_cat missing";
    ScratchDir d;
    write_file(d / "main.c", "#include <qel.h>\nvoid main(void) { for (;;) ; }\n");
    const RunResult r = korrin(d.path(), {"--chip=QL14EC13", "-Oprog.hex", "main.c"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::string error;
    EXPECT_EQ(hex_words(d / "prog.hex", 0x8007, 2, error), (std::vector<int>{-1, -1})) << error;
}

struct Refused {
    const char *chip;
    const char *line;
    const char *message;  // "(number)" in korrin's output
};

const Refused kRefused[] = {
    {"QL14C80", "__CONFIG2(0x3FFF);", "(284)"},      // one-word chip
    {"QL14EC13", "__CONFIG3(0x3FFF);", "(284)"},     // two words
    {"QL14C80", "__CONFIG(0x4000);", "(284)"},       // wider than 14 bits
    {"QL12C20", "__CONFIG(0x1FFF);", "(284)"},       // wider than 12 bits
    {"QL14C80", "__CONFIG(-1);", "(284)"},
    {"QL14C80", "__IDLOC(12345);", "(284)"},         // five digits
    {"QL14C80", "__IDLOC7(0x80, 0, 0, 0);", "(284)"},
    {"QL14EC13", "__CONFIG(WDTDIS);\n__CONFIG(HS);", "(498)"},   // a word set twice
    {"QL14C80", "__IDLOC(1234);\n__IDLOC(5678);", "(1346)"},
    {"QL14C80", "__config(\"FOSC=HS & WDTE=OFF\");", "(3575)"},
    {"QL14C80", "#pragma config WDTE=OFF", "(3575)"},
};

TEST(ConfigWords, RefusedWithAMessageAndNoImage) {
    for (const Refused &c : kRefused) {
        SCOPED_TRACE(c.line);
        ScratchDir d;
        write_file(d / "main.c",
                   std::string("#include <qel.h>\n") + c.line + "\nvoid main(void) { for (;;) ; }\n");
        const RunResult r = korrin(d.path(), {std::string("--chip=") + c.chip, "-Oprog.hex", "main.c"});
        EXPECT_NE(r.status, 0);
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
        EXPECT_FALSE(fs::exists(d / "prog.hex"));
    }
}

}  // namespace

}  // namespace config_words_test
