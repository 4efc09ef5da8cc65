// Relocated listings through the whole toolchain: korrin --asmlist builds a
// program of a C module and an assembly module; the assembler writes each
// listing with a list fix-up file, and the final link rewrites the listings
// with final addresses and relocated words. Every word a listing shows must
// be the word the HEX image holds at that address.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sim.h"
#include "testsupport.h"

namespace listing_tests {

namespace fs = std::filesystem;
using namespace qeltest;

namespace {

const char kMain[] = R"(extern unsigned char twice(unsigned char x);
unsigned char result;
unsigned char twice(unsigned char x) { return x + x; }
void main(void) {
    result = twice(21);
    for (;;) ;
}
)";

// Fields relocated by a symbol of the other module, by its own psect and by
// a jump; a branch that is not assembled.
const char kTable[] = R"(	psect	tabtext,class=CODE,delta=2
	global	_table,_result
_table:
	movlw	low(_result)
	goto	_table
	if	0
	nop		; never assembled
	else
	retlw	high(_table)
	endif
)";

struct Row {
    uint32_t address;
    std::vector<uint32_t> words;
    std::string line;
};

// The rows of a listing that show an address and program words.
std::vector<Row> word_rows(const std::string &listing) {
    static const std::regex row("^.{7}([0-9A-F]{4})((?: [0-9A-F]{4})+)(?: .*)?$");
    std::vector<Row> rows;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        Row r{static_cast<uint32_t>(std::stoul(m[1], nullptr, 16)), {}, line};
        std::istringstream words(m[2]);
        for (std::string w; words >> w;) r.words.push_back(static_cast<uint32_t>(std::stoul(w, nullptr, 16)));
        rows.push_back(r);
    }
    return rows;
}

class RelocatedListing : public testing::TestWithParam<const char *> {
protected:
    RunResult build(const std::vector<std::string> &extra) {
        write_file(dir / "main.c", kMain);
        write_file(dir / "tab.as", kTable);
        std::vector<std::string> args = {std::string("--chip=") + GetParam(), "--asmlist", "--output=intel"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"main.c", "tab.as"});
        RunOptions o;
        o.cwd = dir.path();
        return run_program(stage_program("korrin"), args, o);
    }
    ScratchDir dir;
};

TEST_P(RelocatedListing, ShowsTheWordsOfTheImage) {
    const RunResult r = build({});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::string error;
    qelsim::ChipModel chip;
    ASSERT_TRUE(qelsim::load_chip((stage_bin().parent_path() / "dat" / "korrin.ini").string(), GetParam(), chip, error))
        << error;
    qelsim::Image image;
    ASSERT_TRUE(qelsim::load_hex((dir / "main.hex").string(), chip, image, error)) << error;

    for (const char *name : {"main.lst", "tab.lst"}) {
        SCOPED_TRACE(name);
        const std::string listing = read_file(dir / name);
        const std::vector<Row> rows = word_rows(listing);
        EXPECT_GE(rows.size(), 3u) << listing;
        for (const Row &row : rows) {
            for (size_t k = 0; k < row.words.size(); ++k) {
                const uint32_t at = row.address + static_cast<uint32_t>(k);
                ASSERT_LT(at, image.words.size()) << row.line;
                EXPECT_EQ(image.words[at], static_cast<int32_t>(row.words[k])) << row.line;
            }
        }
    }
    // The assembly module was placed away from 0, so its listing shows
    // final addresses; the branch not assembled is left out, its
    // directives stay.
    const std::string tab = read_file(dir / "tab.lst");
    const std::vector<Row> rows = word_rows(tab);
    ASSERT_EQ(rows.size(), 3u) << tab;
    EXPECT_NE(rows[0].address, 0u) << tab;
    EXPECT_EQ(tab.find("never assembled"), std::string::npos) << tab;
    EXPECT_NE(tab.find("\telse\n"), std::string::npos) << tab;
}

// With --norlf the final link makes no listing: the assembler's own stays,
// with the addresses and words it knew and every source line.
TEST_P(RelocatedListing, NorlfLeavesTheAssemblersListing) {
    const RunResult r = build({"-L--norlf"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string tab = read_file(dir / "tab.lst");
    const std::vector<Row> rows = word_rows(tab);
    ASSERT_EQ(rows.size(), 3u) << tab;
    EXPECT_EQ(rows[0].address, 0u) << tab;
    EXPECT_NE(tab.find("never assembled"), std::string::npos) << tab;
}

INSTANTIATE_TEST_SUITE_P(Families, RelocatedListing, testing::Values("QL12C20", "QL14C80", "QL14EC13"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

}  // namespace

}  // namespace listing_tests
