// morvid: the listing of a two-file program against its golden text, pages,
// wrapped line numbers, left-out names and files, and refused inputs.
#include <gtest/gtest.h>

#include <string>

#include "testsupport.h"

namespace fs = std::filesystem;
using namespace qeltest;

namespace {

const fs::path kData = fs::path(QEL_SOURCE_DIR) / "utilities" / "morvid" / "tests" / "data";

RunResult morvid(const ScratchDir &d, const std::vector<std::string> &args) {
    RunOptions o;
    o.cwd = d.path();
    return run_program(stage_program("morvid"), args, o);
}

TEST(Morvid, TwoFileProgramGolden) {
    ScratchDir d;
    fs::copy_file(kData / "two_files.crf", d / "morvid.tmp");
    // The driver's command line: output and title in lower-case options.
    RunResult r = morvid(d, {"-oprog.lst", "-hprog.crf", "-xL0", "-P60", "morvid.tmp"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(d / "prog.lst"), read_file(kData / "two_files.golden"));
    EXPECT_EQ(list_files(d.path()), (std::vector<std::string>{"morvid.tmp", "prog.lst"}));
}

TEST(Morvid, PagesAndWrappedNumbers) {
    ScratchDir d;
    std::string records = "~a.c\n";
    for (int i = 1; i <= 12; ++i) records += "n" + std::to_string(i % 10) + std::to_string(i) + " 1\n";
    write_file(d / "in.crf", records);
    RunResult r = morvid(d, {"-L20", "-Hx", "in.crf"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Each page: the heading (5 lines) and 10 further lines, then a form feed.
    size_t ff = r.out.find('\f');
    ASSERT_NE(ff, std::string::npos);
    std::string page1 = r.out.substr(0, ff);
    EXPECT_EQ(std::count(page1.begin(), page1.end(), '\n'), 15);
    EXPECT_EQ(page1.substr(0, 32), "\n\nCross reference listing: x    ");
    EXPECT_NE(r.out.find("Page   2\n"), std::string::npos);
    EXPECT_EQ(r.out.back(), '\f');

    std::string many = "~f.c\n";
    for (int i = 1; i <= 9; ++i) many += "v " + std::to_string(i * 100) + "\n";
    write_file(d / "many.crf", many);
    r = morvid(d, {"-P40", "-Ht", "many.crf"});
    ASSERT_EQ(r.status, 0);
    // 40 columns: the name and the file in 5 columns each, then numbers
    // while the width plus 8 fits; the rest under the first number's column.
    EXPECT_NE(r.out.find("v    f.c    100   200   300   400 \n"
                         "            500   600   700   800 \n"
                         "            900 \n"),
              std::string::npos)
        << r.out;
}

TEST(Morvid, StopListAndLeftOutFiles) {
    ScratchDir d;
    write_file(d / "in.crf", "~sys/h.h\nhidden 1\n~m.c\nkept 2\nword 3\n");
    write_file(d / "stop", " word\n\tother ");
    RunResult r = morvid(d, {"-Sstop", "-Fsys/", "-Q", "in.crf"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Unrecognized switch -Q\n");
    EXPECT_NE(r.out.find("kept"), std::string::npos);
    EXPECT_EQ(r.out.find("word"), std::string::npos);
    EXPECT_EQ(r.out.find("hidden"), std::string::npos);
    r = morvid(d, {"-Snostop", "in.crf"});
    EXPECT_EQ(r.err, "Can't open stoplist file nostop\n");
}

TEST(Morvid, RefusedInputs) {
    ScratchDir d;
    write_file(d / "in.crf", std::string(5000, 'x') + " 1\n~" + std::string(3000, 'f') + "\n\n#\n# 4\nlast\n");
    RunResult r = morvid(d, {"in.crf"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("last"), std::string::npos);
    const char usage[] = "Usage: morvid [-Ooutfile] [-Sstoplist] input_file ...\n";
    r = morvid(d, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, usage);
    r = morvid(d, {"-Hx"});
    EXPECT_EQ(r.err, usage);
    r = morvid(d, {"missing.crf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE((r.out + r.err).find("141"), std::string::npos);
    r = morvid(d, {"-Oin.crf", "in.crf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE((r.out + r.err).find("3704"), std::string::npos);
    r = morvid(d, {"-Onodir/out", "in.crf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(list_files(d.path()), (std::vector<std::string>{"in.crf"}));
}

}  // namespace
