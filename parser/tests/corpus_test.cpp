// Whole programs through prexel and tov, with the words korrin gives them.
#include <gtest/gtest.h>

#include "tov_run.h"

namespace fs = std::filesystem;
using namespace tovtest;

namespace {
const std::vector<std::string> kTovWords = {"-v", "-u", "-fp", "-Gstrings,const", "-M", "-B", "-J", "-Y", "-r",
                                            "-QP,bank0", "-QX,bank1", "-QY,bank2", "-QZ,bank3", "-QF,far",
                                            "-QN,near", "-QI,interrupt", "-QS,persistent", "-QCu,const"};

struct Compiled {
    int status;
    std::string err;
};

Compiled compile(const fs::path &source) {
    qeltest::ScratchDir dir;
    auto pre = qeltest::run_program(qeltest::stage_program("prexel"),
                                    {"-DZARVO_C", "-D__KORRIN__", source.string(), (dir / "m.pre").string()});
    if (pre.status != 0) return {pre.status, "prexel: " + pre.err};
    std::vector<std::string> args = kTovWords;
    args.push_back((dir / "m.pre").string());
    args.push_back((dir / "m.tov").string());
    args.push_back((dir / "strings").string());
    auto r = qeltest::run_program(qeltest::stage_program("tov"), args);
    return {r.status, r.err + r.out};
}

std::vector<fs::path> sources(const char *sub) {
    std::vector<fs::path> v;
    for (const auto &e : fs::directory_iterator(fs::path(QEL_TEST_DATA) / sub)) v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
}
}  // namespace

TEST(TovCorpus, ValidProgramsCompileWithoutErrors) {
    for (const fs::path &p : sources("valid")) {
        Compiled c = compile(p);
        EXPECT_EQ(c.status, 0) << p << "\n" << c.err;
        EXPECT_FALSE(contains(c.err, "error")) << p << "\n" << c.err;
    }
}

TEST(TovCorpus, InvalidProgramsGetANumberedError) {
    for (const fs::path &p : sources("invalid")) {
        Compiled c = compile(p);
        EXPECT_EQ(c.status, 1) << p << "\n" << c.err;
        EXPECT_TRUE(contains(c.err, ") ")) << p << "\n" << c.err;
    }
}
