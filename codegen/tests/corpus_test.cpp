// The parser's whole-program corpus and the end-to-end programs, made into
// intermediate code by korrin (prexel and tov with the words a build gives
// them) and read back by genmar in function-list mode: every record kind tov
// writes must be read without a message.
#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace

TEST(GenmarCorpus, ReadsEveryIntermediateCodeFileTovWrites) {
    int read = 0;
    for (const fs::path &source : corpus()) {
        qeltest::ScratchDir dir;
        fs::copy_file(source, dir / source.filename());
        fs::path header = source.parent_path() / "e2e.h";
        if (fs::exists(header)) fs::copy_file(header, dir / "e2e.h");
        qeltest::RunOptions opts;
        opts.cwd = dir.path();
        auto front = qeltest::run_program(qeltest::stage_program("korrin"),
                                          {"--chip=QL14C80", "--pass1", source.filename().string()}, opts);
        // Programs that check the parser's own refusals stop there.
        if (front.status != 0) continue;
        fs::path tov = dir / source.filename().replace_extension(".tov");
        ASSERT_TRUE(fs::exists(tov)) << source;
        auto r = qeltest::run_program(qeltest::stage_program("genmar"), {"-F", "-Alist.txt", tov.filename().string()},
                                      opts);
        // Warnings of the whole-program phase may come, the refusal of
        // recursion on a chip without a data stack (1089; the parser's corpus
        // recurses) and the refusal a program is written to get; no other error.
        std::set<int> numbers = error_numbers(r.err + r.out);
        int expected = expected_error(source);
        bool refused = numbers.count(expected) != 0 || numbers.count(1089) != 0;
        EXPECT_TRUE(r.status == 0 || refused) << source << "\n" << r.err;
        numbers.erase(expected);
        numbers.erase(1089);
        EXPECT_TRUE(numbers.empty()) << source << "\n" << r.err << r.out;
        ++read;
    }
    EXPECT_GE(read, 20);
}
