// tavlin: plain and HTML listings (tabs, empty and long lines, form feeds,
// NUL bytes, a last line without a newline) and the options it refuses.
#include <gtest/gtest.h>

#include <string>

#include "testsupport.h"

namespace fs = std::filesystem;
using namespace qeltest;

namespace {

RunResult tavlin(const std::vector<std::string> &args, const fs::path &cwd = {}) {
    RunOptions o;
    o.cwd = cwd;
    return run_program(stage_program("tavlin"), args, o);
}

fs::path xmllint() {
    for (const char *dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        fs::path p = fs::path(dir) / "xmllint";
        if (fs::exists(p)) return p;
    }
    return {};
}

TEST(Tavlin, PlainListingGolden) {
    ScratchDir d;
    std::string longline(3000, 'x');
    write_file(d / "in.c", std::string("a\tb\n\n\tint\tx;\n\fpage\n") + longline + "\nend");
    RunResult r = tavlin({"in.c"}, d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "     1: a       b\n"
                     "     2: \n"
                     "     3:         int     x;\n"
                     "     4: \fpage\n"
                     "     5: " + longline + "\n"
                     "     6: end");
}

TEST(Tavlin, TabWidthsAndOutputFile) {
    ScratchDir d;
    write_file(d / "in.c", "ab\tc\td\n");
    RunResult r = tavlin({"-t3", "in.c", "out.lst"}, d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(d / "out.lst"), "     1: ab c  d\n");
    r = tavlin({"-T64", "in.c"}, d.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "     1: ab" + std::string(62, ' ') + "c" + std::string(63, ' ') + "d\n");
}

TEST(Tavlin, NulBytesAreListed) {
    ScratchDir d;
    write_bytes(d / "in.c", {'a', 0, 'b', '\n', 0, '\n'});
    RunResult r = tavlin({"in.c"}, d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("     1: a\0b\n     2: \0\n", 22));
}

// Without arguments the standard input is listed (not read as arguments).
TEST(Tavlin, StandardInput) {
    RunOptions o;
    o.stdin_text = "x\n";
    RunResult r = run_program(stage_program("tavlin"), {}, o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "     1: x\n");
}

TEST(Tavlin, HtmlPagePassesXmllint) {
    fs::path lint = xmllint();
    ASSERT_FALSE(lint.empty()) << "xmllint is needed (package libxml2-utils)";
    ScratchDir d;
    std::string longline(2000, 'y');
    write_file(d / "in.c", std::string("a\t\tb <&>\n\n\f") + longline + "\n" + std::string("z\0q", 3));
    RunResult r = tavlin({"--edf=x", "-H", "in.c", "in.html"}, d.path());
    // An unreadable message file is only a warning line.
    EXPECT_EQ(r.err, "Could not open error description file x\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(list_files(d.path()), (std::vector<std::string>{"in.c", "in.html"}));
    RunResult lint_r = run_program(lint, {"--html", "--noout", (d / "in.html").string()});
    EXPECT_EQ(lint_r.status, 0);
    EXPECT_EQ(lint_r.err, "");
    auto cell = [&](int row, int col) {
        RunResult x = run_program(
            lint, {"--html", "--xpath", "string(//tr[" + std::to_string(row) + "]/td[" + std::to_string(col) + "])",
                   (d / "in.html").string()});
        while (!x.out.empty() && x.out.back() == '\n') x.out.pop_back();
        return x.out;
    };
    const std::string nb = "\xc2\xa0";
    std::string row1 = cell(1, 2);
    // The second tab's text starts at column 16.
    std::string expect = "a";
    for (int i = 0; i < 15; ++i) expect += nb;
    expect += "b" + nb + "<&>";
    EXPECT_EQ(row1, expect);
    EXPECT_EQ(cell(1, 1), "     1" + std::string(" "));
    EXPECT_EQ(cell(2, 1), "     2 ");
    EXPECT_EQ(cell(2, 2), "");
    EXPECT_EQ(cell(3, 2).size(), 2000u + 3);  // the form feed as U+FFFD
    EXPECT_EQ(cell(4, 1), "     4 ");
    std::string page = read_file(d / "in.html");
    EXPECT_NE(page.find("<TITLE>Listing of in.c</TITLE>"), std::string::npos);
}

TEST(Tavlin, RefusedOptionsAndFiles) {
    ScratchDir d;
    write_file(d / "in.c", "x\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"-T0", "in.c"}, 255, "671"},
        {{"-T65", "in.c"}, 255, "671"},
        {{"-Tx", "in.c"}, 255, "670"},
        {{"-T", "in.c"}, 255, "670"},
        {{"-Q", "in.c"}, 255, "168"},
        {{"--bogus", "in.c"}, 255, "168"},
        {{"-H", "in.c"}, 255, "3701"},
        {{"in.c", "in.c"}, 255, "3700"},
        {{"missing.c", "out.lst"}, 1, "141"},
        // An output that can't be made is a failure (1), not a bad option (255).
        {{"in.c", "nodir/out.lst"}, 1, "378"},
        {{"-H", "in.c", "nodir/out.html"}, 1, "nodir/out.html"},
    };
    for (const Case &c : cases) {
        RunResult r = tavlin(c.args, d.path());
        std::string all = r.out + r.err;
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << all;
        EXPECT_NE(all.find(c.message), std::string::npos) << c.args[0] << ": " << all;
    }
    EXPECT_EQ(read_file(d / "in.c"), "x\n");
    // A missing input gives an empty listing.
    EXPECT_EQ(read_file(d / "out.lst"), "");
    fs::remove(d / "out.lst");
    EXPECT_EQ(list_files(d.path()), (std::vector<std::string>{"in.c"}));
}

TEST(Tavlin, KorrinCommandLines) {
    ScratchDir d;
    fs::create_directories(d / "html");
    write_file(d / "main.c", "int main(void){}\n");
    RunResult r = tavlin({"--edf=" + (stage_bin().parent_path() / "dat" / "en_msgs.txt").string(), "main.c", "main.lst"},
                         d.path());
    EXPECT_EQ(r.status, 0) << r.err;
    r = tavlin({"-h", "main.c", "html/main.c.html"}, d.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(list_files(d.path()), (std::vector<std::string>{"html/main.c.html", "main.c", "main.lst"}));
}

}  // namespace
