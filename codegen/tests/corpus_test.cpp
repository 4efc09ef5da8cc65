// The parser's whole-program corpus and the end-to-end programs, made into
// intermediate code by korrin (prexel and tov with the words a build gives
// them) and read back by genmar in function-list mode: every record kind tov
// writes must be read without a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> corpus() {
    std::vector<fs::path> v;
    for (const char *dir : {"parser/tests/data/valid", "tests/e2e/programs"}) {
        for (const auto &e : fs::directory_iterator(fs::path(QEL_SOURCE_DIR) / dir)) {
            if (e.path().extension() == ".c") v.push_back(e.path());
        }
    }
    std::sort(v.begin(), v.end());
    return v;
}

// The numbers of the errors in a program's output (warnings left out).
std::set<int> error_numbers(const std::string &text) {
    std::set<int> numbers;
    static const std::regex error(R"(\((\d+)\) [^\n]*)");
    for (std::sregex_iterator i(text.begin(), text.end(), error), end; i != end; ++i) {
        if (i->str().find("(warning)") == std::string::npos) numbers.insert(std::stoi((*i)[1].str()));
    }
    return numbers;
}

// The refusal an end-to-end program is written to get ("error=NNN"), or 0.
int expected_error(const fs::path &source) {
    static const std::regex directive(R"(error=(\d+))");
    std::string text = qeltest::read_file(source);
    std::smatch m;
    return std::regex_search(text, m, directive) ? std::stoi(m[1].str()) : 0;
}

// The families an end-to-end program is limited to ("families=..."), or
// empty for every family.
std::string families(const fs::path &source) {
    static const std::regex directive(R"(families=([a-z0-9,]+))");
    std::string text = qeltest::read_file(source);
    std::smatch m;
    return std::regex_search(text, m, directive) ? m[1].str() : std::string();
}

// A case's name: the program's file name with what a test name cannot hold
// replaced.
std::string case_name(const testing::TestParamInfo<fs::path> &info) {
    std::string name = info.param.stem().string();
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class GenmarCorpus : public testing::TestWithParam<fs::path> {};

}  // namespace

TEST(GenmarCorpusFiles, HoldsTheParsersCorpusAndTheEndToEndPrograms) { EXPECT_GE(corpus().size(), 20u); }

// One case a program, so that a run spreads them over its jobs.
TEST_P(GenmarCorpus, ReadsEveryIntermediateCodeFileTovWrites) {
    const fs::path &source = GetParam();
    qeltest::ScratchDir dir;
    fs::copy_file(source, dir / source.filename());
    // The headers beside it (e2e.h, case tables).
    for (const fs::directory_entry &e : fs::directory_iterator(source.parent_path()))
        if (e.path().extension() == ".h" && !fs::exists(dir / e.path().filename()))
            fs::copy_file(e.path(), dir / e.path().filename());
    qeltest::RunOptions opts;
    opts.cwd = dir.path();
    auto front = qeltest::run_program(qeltest::stage_program("korrin"),
                                      {"--chip=QL14C80", "--pass1", source.filename().string()}, opts);
    const int expected = expected_error(source);
    // Programs that check the parser's own refusals, and programs for
    // another family than this chip's, stop there; no other.
    if (front.status != 0) {
        const std::string only = "," + families(source) + ",";
        EXPECT_TRUE(expected != 0 || (only != ",," && only.find(",qel14,") == std::string::npos))
            << source << " is refused by the front end\n" << front.err << front.out;
        return;
    }
    fs::path tov = dir / source.filename().replace_extension(".tov");
    ASSERT_TRUE(fs::exists(tov)) << source;
    auto r = qeltest::run_program(qeltest::stage_program("genmar"), {"-F", "-Alist.txt", tov.filename().string()},
                                  opts);
    // Warnings of the whole-program phase may come, the refusal of
    // recursion on a chip without a data stack (1089; the parser's corpus
    // recurses) and the refusal a program is written to get; no other error.
    std::set<int> numbers = error_numbers(r.err + r.out);
    const bool refused = numbers.count(expected) != 0 || numbers.count(1089) != 0;
    EXPECT_TRUE(r.status == 0 || refused) << source << "\n" << r.err;
    numbers.erase(expected);
    numbers.erase(1089);
    EXPECT_TRUE(numbers.empty()) << source << "\n" << r.err << r.out;
}

INSTANTIATE_TEST_SUITE_P(Programs, GenmarCorpus, testing::ValuesIn(corpus()), case_name);
