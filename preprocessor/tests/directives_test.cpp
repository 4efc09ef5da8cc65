// Directives, end to end: every fixture <name>.c of data/directives is
// preprocessed (with the options of <name>.args, when there is one) in a
// scratch copy of the directory. Its output must equal <name>.out byte for
// byte; <name>.msgs gives the exit status ("status N") and the message
// numbers the run reports, one per line, all of them and no others.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "prexel_run.h"

using namespace prexeltest;

namespace {

const fs::path kFixtures = fs::path(QEL_TEST_DATA) / "directives";

std::vector<std::string> words(const std::string &text) {
    std::istringstream in(text);
    std::vector<std::string> r;
    for (std::string w; in >> w;) r.push_back(w);
    return r;
}

std::set<unsigned> reported_numbers(const std::string &err) {
    std::set<unsigned> r;
    static const std::regex number("\\((\\d+)\\)");
    for (std::sregex_iterator i(err.begin(), err.end(), number), end; i != end; ++i)
        r.insert(static_cast<unsigned>(std::stoul((*i)[1])));
    return r;
}

}  // namespace

TEST(PrexelDirectives, Fixtures) {
    std::vector<fs::path> sources;
    for (const auto &e : fs::directory_iterator(kFixtures))
        if (e.path().extension() == ".c") sources.push_back(e.path());
    std::sort(sources.begin(), sources.end());
    ASSERT_GE(sources.size(), 20u);
    for (const fs::path &src : sources) {
        const std::string name = src.stem().string();
        SCOPED_TRACE(name);
        PrexelRun p;
        fs::copy(kFixtures, p.dir.path(), fs::copy_options::recursive);
        std::vector<std::string> args;
        if (fs::exists(kFixtures / (name + ".args"))) args = words(read_file(kFixtures / (name + ".args")));
        args.push_back(name + ".c");
        RunOptions limited;
        limited.timeout_seconds = 20;
        RunResult r = p.run(args, limited);
        EXPECT_EQ(r.out, read_file(kFixtures / (name + ".out")));
        std::vector<std::string> expected = words(read_file(kFixtures / (name + ".msgs")));
        ASSERT_GE(expected.size(), 2u);
        EXPECT_EQ(r.status, std::stoi(expected[1])) << r.err;
        std::set<unsigned> numbers;
        for (size_t i = 2; i < expected.size(); ++i) numbers.insert(static_cast<unsigned>(std::stoul(expected[i])));
        EXPECT_EQ(reported_numbers(r.err), numbers) << r.err;
    }
}
