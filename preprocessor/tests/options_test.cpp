// The command line, predefined macros and exit statuses.
#include <gtest/gtest.h>

#include <cstdint>

#include "alert.h"
#include "options.h"
#include "prexel_run.h"

using namespace prexeltest;

namespace {

// The cells of the macro table row of `name` on the page, as written.
std::string macro_row(const std::string &page, const std::string &name) {
    size_t at = page.find("<code>" + name + "</code>");
    if (at == std::string::npos) return "";
    size_t end = page.find("<tr>", at);
    return page.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

TEST(PrexelOptions, DefinesUndefinesAndPredefinedMacrosShowOnTheInformationPage) {
    PrexelRun p;
    p.file("t.c", "x\n");
    RunResult r = p.run({"--udf=info.html", "-DONE", "-dEMPTY=", "-DTWO=a  <b>", "-U__STDC__", "-UNEVER", "t.c"});
    EXPECT_TRUE(reported(r, 177)) << r.err;
    ASSERT_TRUE(p.exists("main_info.html"));
    ASSERT_TRUE(p.exists("toc_info.html"));
    EXPECT_NE(p.read("info.html").find("<frameset"), std::string::npos);
    const std::string page = p.read("main_info.html");
    EXPECT_EQ(macro_row(page, "ONE").rfind("<code>ONE</code></td><td>none</td><td>1</td>", 0), 0u);
    EXPECT_EQ(macro_row(page, "EMPTY").rfind("<code>EMPTY</code></td><td>none</td><td></td>", 0), 0u);
    EXPECT_EQ(macro_row(page, "TWO").rfind("<code>TWO</code></td><td>none</td><td>a  &lt;b&gt;</td>", 0), 0u);
    // The page is complete although the run failed (message 177).
    EXPECT_NE(page.find("</td></table>\n</HTML>\n"), std::string::npos);
    EXPECT_EQ(macro_row(page, "__STDC__"), "");
    EXPECT_NE(macro_row(page, "__LINE__").find("<i>dynamic replacement</i>"), std::string::npos);
    EXPECT_NE(macro_row(page, "__DATE__").find("&quot;Jan  2 2024&quot;"), std::string::npos) << page;
    EXPECT_NE(macro_row(page, "__TIME__").find("&quot;03:04:05&quot;"), std::string::npos) << page;
    // The command line is listed, escaped, program name first.
    EXPECT_NE(page.find("<code>prexel</code><br>\n<code>--udf=info.html</code>"), std::string::npos);
    EXPECT_NE(page.find("<code>-DTWO=a  &lt;b&gt;</code>"), std::string::npos);
    EXPECT_NE(p.read("toc_info.html").find("Command Line Arguments for PREXEL"), std::string::npos);
}

TEST(PrexelOptions, BadOptionsAndFileNamesAreErrors) {
    PrexelRun p;
    p.file("t.c", "x\n");
    fs::create_directory(p.dir / "dir");
    fs::create_symlink("t.c", p.dir / "link.c");
    struct Case {
        std::vector<std::string> args;
        unsigned message;
    };
    std::vector<Case> cases = {
        {{"-Q", "t.c"}, 168},
        {{"--nosuch", "t.c"}, 168},
        {{"t.c", "t.pre", "third"}, 110},
        {{"missing.c"}, 141},
        {{"t.c", "no/such/dir/out"}, 141},
        {{"t.c", "/dev/full"}, 1421},
        {{"-S1,2", "t.c"}, 166},
        {{"dir"}, 141},                // a directory is no input
        {{"missing.c", "made.pre"}, 141},
        {{"t.c", "t.c"}, 1440},        // the output would overwrite the input
        {{"t.c", "./link.c"}, 1440},   // also through another name
    };
    std::vector<std::string> many_dirs(256, "-Idir");
    many_dirs.push_back("t.c");
    cases.push_back({many_dirs, 147});
    for (const Case &c : cases) {
        RunResult r = p.run(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_TRUE(reported(r, c.message)) << c.message << ": " << r.err;
    }
    EXPECT_EQ(p.read("t.c"), "x\n");
    EXPECT_FALSE(p.exists("made.pre"));
}

// No output of a run replaces a file the run reads, by whatever name.
TEST(PrexelOptions, OutputsNamingAFileTheRunReadsAreRefused) {
    PrexelRun p;
    const std::string source = "#include \"inc.h\"\nx\n";
    p.file("a.c", source);
    p.file("inc.h", "y\n");
    fs::create_symlink("inc.h", p.dir / "inc_link.h");
    struct Case {
        std::vector<std::string> args;
        unsigned message;
    };
    const Case cases[] = {
        {{"--udf=a.c", "a.c", "out.pre"}, 1444},
        {{"--udf=" + (p.dir / "a.c").string(), "a.c"}, 1444},
        {{"--udf=out.pre", "a.c", "out.pre"}, 1444},
        {{"a.c", "inc.h"}, 1443},
        {{"a.c", "inc_link.h"}, 1443},
    };
    for (const Case &c : cases) {
        RunResult r = p.run(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_TRUE(reported(r, c.message)) << c.message << ": " << r.err;
        EXPECT_EQ(p.read("a.c"), source);
        EXPECT_EQ(p.read("inc.h"), "y\n");
    }
    EXPECT_FALSE(p.exists("out.pre"));
}

TEST(PrexelOptions, VersionBannerInAnyLetterCase) {
    PrexelRun p;
    RunResult r = p.run({"--VeR", "t.c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Product:\tKORRIN\nComponent:\tpreprocessor\nVersion:\t"), std::string::npos) << r.out;
}

TEST(PrexelOptions, MessagesGoToTheErrorFile) {
    PrexelRun p;
    p.file("t.c", "x\n");
    p.file("errs", "before\n");
    RunResult r = p.run({"-Eerrs", "-Q", "t.c"});
    EXPECT_EQ(r.err, "");
    const std::string errs = p.read("errs");
    EXPECT_EQ(errs.rfind("before\n", 0), 0u);
    EXPECT_NE(errs.find("(168)"), std::string::npos);
}

TEST(PrexelSizes, DataAndPointerSizesFillTheTable) {
    const SizeEntry defaults[kSizeRows] = {
        {0x1, 1, 4}, {0x10, 2, 4}, {0x2, 4, 4}, {0x400, 4, 4}, {0x20, 4, 4},
        {0x4, 4, 4}, {0x8, 8, 4},  {0x200, 0, 4}, {0, 0, 0},
    };
    auto sizes = [&](std::vector<std::string> opts) {
        std::copy(std::begin(defaults), std::end(defaults), size_table);
        opts.insert(opts.begin(), "prexel");
        parse_options(opts);
        alert_set_limit(UINT32_MAX);  // the options set prexel's own limit; these tests report errors on purpose
        std::string s;
        for (const SizeEntry &e : size_table) s += std::to_string(e.size) + "/" + std::to_string(e.pointer_size) + " ";
        return s;
    };
    // Six data sizes pass over "short long"; seven fill it.
    EXPECT_EQ(sizes({"-S1,2,2,4,4,8"}), "1/4 2/4 2/4 4/4 4/4 4/4 8/4 0/4 0/0 ");
    EXPECT_EQ(sizes({"-S1,2,2,3,4,4,8"}), "1/4 2/4 2/4 3/4 4/4 4/4 8/4 0/4 0/0 ");
    EXPECT_EQ(sizes({"-SP1,1,1,1,1,1,1,2"}), "1/1 2/1 4/1 4/1 4/1 4/1 8/1 0/2 0/0 ");
    EXPECT_EQ(sizes({"-s*3,5"}), "1/3 2/5 4/4 4/4 4/4 4/4 8/4 0/4 0/0 ");
    testing::internal::CaptureStderr();
    EXPECT_EQ(sizes({"-S1,2,2,3,4,4,8,9"}), "1/4 2/4 2/4 3/4 4/4 4/4 8/4 0/4 0/0 ");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("(167)"), std::string::npos);
}
