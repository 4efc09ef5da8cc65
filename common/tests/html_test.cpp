#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include "html.h"
#include "testsupport.h"

using namespace qeltest;

namespace {

fs::path xmllint() {
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        fs::path candidate = fs::path(dirs.substr(at, end - at)) / "xmllint";
        if (fs::exists(candidate)) return candidate;
        at = end + 1;
    }
    return {};
}

// The page parses as HTML without a single complaint.
void expect_well_formed(const fs::path &page) {
    fs::path tool = xmllint();
    ASSERT_FALSE(tool.empty()) << "xmllint is needed (package libxml2-utils)";
    RunResult r = run_program(tool, {"--html", "--noout", page.string()});
    EXPECT_EQ(r.status, 0) << page;
    EXPECT_EQ(r.err, "") << page;
}

// The text of the nodes an XPath expression selects, as a parser reads them.
std::string xpath_text(const fs::path &page, const std::string &expr) {
    RunResult r = run_program(xmllint(), {"--html", "--xpath", "string(" + expr + ")", page.string()});
    if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();  // the tool ends its answer with one
    return r.out;
}

int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Every link of the contents page leads to an anchor of the main page, and
// both frames of the frameset exist.
void expect_frames_resolve(const fs::path &dir, const std::string &name) {
    std::string frameset = read_file(dir / name);
    std::string toc = read_file(dir / ("toc_" + name));
    std::string main = read_file(dir / ("main_" + name));
    EXPECT_NE(frameset.find("src=\"toc_" + name + "\""), std::string::npos);
    EXPECT_NE(frameset.find("src=\"main_" + name + "\""), std::string::npos);
    std::set<std::string> anchors;
    std::regex anchor("<a name=\"([^\"]*)\"></a>");
    for (std::sregex_iterator it(main.begin(), main.end(), anchor), end; it != end; ++it) anchors.insert((*it)[1]);
    std::regex entry("HREF=\"main_" + name + "#([0-9]+)\" target=\"main\"");
    int entries = 0;
    for (std::sregex_iterator it(toc.begin(), toc.end(), entry), end; it != end; ++it, ++entries)
        EXPECT_TRUE(anchors.count((*it)[1])) << "no anchor " << (*it)[1];
    EXPECT_GT(entries, 0);
}

}  // namespace

TEST(Html, TwoFrameReportWithTableOfContents) {
    ScratchDir dir;
    const char *argv[] = {"brolk", "-Mout.map", "x.obj"};
    ASSERT_TRUE(html_open((dir / "report.html").c_str(), "Linker information for ", "x.obj", "udf_styles.css"));
    html_frames(3);
    html_heading(1, "Overview");
    html_heading(2, "Psects\n");
    html_heading(4, "Too deep");
    html_args(argv, 3, "Linker");
    html_close();

    EXPECT_EQ(list_files(dir.path()), (std::vector<std::string>{"main_report.html", "report.html", "toc_report.html"}));
    std::string frameset = read_file(dir / "report.html");
    EXPECT_EQ(frameset,
              "<HTML>\n<HEAD>\n<TITLE>Linker information for x.obj</TITLE>\n"
              "<LINK rel=stylesheet href=\"udf_styles.css\" type=\"text/css\">\n</HEAD>\n"
              "<frameset rows=\"15%,85%\"><frame name =\"toc\" src=\"toc_report.html\" />"
              "<frame name =\"main\" src=\"main_report.html\" /></frameset></HTML>\n");
    std::string toc = read_file(dir / "toc_report.html");
    EXPECT_EQ(toc.substr(0, 23), "<!-- labelCnt:  3: -->\n");
    EXPECT_NE(toc.find(" &nbsp; <a class=\"\" HREF=\"main_report.html#1\" target=\"main\">Psects\n</A><br>\n"),
              std::string::npos);
    EXPECT_EQ(count_of(toc, "<br>\n"), 4);  // the title line and three entries
    std::string main = read_file(dir / "main_report.html");
    EXPECT_EQ(main.rfind("<HTML>\n<HEAD>\n<LINK rel=stylesheet href=\"udf_styles.css\" type=\"text/css\">\n</HEAD>\n"
                         "<a name=\"0\">",
                         0),
              0u);
    EXPECT_NE(main.find("<a name=\"0\"></a><h1 class=\"\">Overview</h1>\n"), std::string::npos);
    EXPECT_NE(main.find("<h4 class=\"\">Too deep</h4>\n"), std::string::npos);
    EXPECT_EQ(count_of(main, "<a name="), 4);  // three entries and CLA
    EXPECT_NE(main.find("<a name=\"CLA\"></a><a name=\"2\"></a><h2 class=\"\">Command Line Arguments for Linker</h2>\n"
                        "<code>brolk</code><br>\n<code>-Mout.map</code><br>\n<code>x.obj</code><br>\n</HTML>\n"),
              std::string::npos);
    for (const char *page : {"report.html", "toc_report.html", "main_report.html"}) expect_well_formed(dir / page);
    expect_frames_resolve(dir.path(), "report.html");
}

TEST(Html, PlainPageHasNoAnchorsAndStaysInItsDirectory) {
    ScratchDir dir;
    fs::create_directory(dir / "sub");
    ASSERT_TRUE(html_open((dir / "sub" / "page.html").c_str(), nullptr, nullptr, nullptr));
    html_heading(2, "Heading");
    html_close();
    EXPECT_EQ(list_files(dir.path()), (std::vector<std::string>{"sub/page.html"}));
    EXPECT_EQ(read_file(dir / "sub" / "page.html"), "<HTML>\n<HEAD>\n</HEAD>\n<h2 class=\"\">Heading</h2>\n</HTML>\n");

    ASSERT_TRUE(html_open((dir / "sub" / "r.html").c_str(), "T", nullptr, nullptr));
    html_frames(2);
    html_heading(2, "x");
    html_close();
    EXPECT_TRUE(fs::exists(dir / "sub" / "toc_r.html"));
    EXPECT_TRUE(fs::exists(dir / "sub" / "main_r.html"));
    expect_frames_resolve(dir / "sub", "r.html");
}

// Text from anywhere (source names, macro bodies, arguments) cannot change the
// markup: each page parses cleanly and gives the text back unchanged.
TEST(Html, EveryTextIsEscaped) {
    ScratchDir dir;
    const std::string nasty = "a<b>&c\"d'e</h2><script>alert(1)</script>&amp;";
    const char *argv[] = {nasty.c_str(), "--opt=<x>"};
    fs::path name = dir / "we\"ird #1.html";
    ASSERT_TRUE(html_open(name.c_str(), "Info for ", nasty.c_str(), "st\"yle.css"));
    html_frames(3);
    html_set_class(nasty.c_str());
    html_heading(2, nasty.c_str());
    html_anchor(nasty.c_str());
    html_table_open(3);
    html_table_cell("<code>%s</code>", nasty);
    html_table_cell("%c%c%c", '<', '&', '>');
    html_table_cell("%-8s|%5.2f", "<&>", 1.5);
    html_table_close();
    html_printf("<p>%s %d %s</p>\n", nasty, 42, "\x01\x7f");
    for (char c : std::string("if (a<b && c>d)\n\tx = 1;")) html_putc(c);
    html_link(nasty.c_str(), "target=\"main\"", nasty.c_str());
    html_link_blank("x.html", nasty.c_str());
    html_image(nasty.c_str());
    html_bar_open(0, 100, 5);
    html_bar_cell(12.5, nasty.c_str());
    html_bar_close();
    html_args(argv, 2, nasty.c_str());
    html_close();

    std::string main = read_file(dir / "main_we\"ird #1.html");
    EXPECT_EQ(main.find("<script"), std::string::npos);
    EXPECT_EQ(main.find("\x01"), std::string::npos);
    EXPECT_NE(main.find("<td>&lt;&amp;&gt;</td>"), std::string::npos);
    EXPECT_NE(main.find("<td>&lt;&amp;&gt;     | 1.50"), std::string::npos);  // width counts the text, not its entities
    EXPECT_NE(main.find("if&nbsp;(a&lt;b&nbsp;&amp;&amp;&nbsp;c&gt;d)<BR>\n"), std::string::npos);
    for (std::string page : {"we\"ird #1.html", "toc_we\"ird #1.html", "main_we\"ird #1.html"})
        expect_well_formed(dir / page);
    fs::path main_page = dir / "main_we\"ird #1.html";
    EXPECT_EQ(xpath_text(main_page, "//h2[1]"), nasty);
    EXPECT_EQ(xpath_text(main_page, "//h2[1]/@class"), nasty);
    EXPECT_EQ(xpath_text(main_page, "//td[1]/code"), nasty);
    EXPECT_EQ(xpath_text(main_page, "//a[@target='_blank']"), nasty);
    EXPECT_EQ(xpath_text(main_page, "//img/@src"), nasty);
    EXPECT_EQ(xpath_text(main_page, "//code[last()-1]"), nasty);
    EXPECT_EQ(xpath_text(dir / "we\"ird #1.html", "//title"), "Info for " + nasty);
    EXPECT_EQ(xpath_text(dir / "toc_we\"ird #1.html", "//a"), nasty);
    // The frame sources and the contents links are addresses of the files.
    EXPECT_NE(read_file(dir / "we\"ird #1.html").find("src=\"main_we%22ird%20%231.html\""), std::string::npos);
    EXPECT_NE(read_file(dir / "toc_we\"ird #1.html").find("HREF=\"main_we%22ird%20%231.html#0\""), std::string::npos);
}

TEST(Html, BytesOutsideAsciiBecomeCharacterReferences) {
    EXPECT_EQ(html_escape("caf\xe9 \x80"), "caf&#233; &#128;");
    EXPECT_EQ(html_escape("a\tb\nc\x1b"), "a\tb\nc&#xFFFD;");
}

TEST(Html, TableRowsAndNesting) {
    ScratchDir dir;
    ASSERT_TRUE(html_open((dir / "t.html").c_str(), nullptr, nullptr, nullptr));
    html_set_class("funcinfo");
    html_table_open(2);
    for (int i = 1; i <= 5; ++i) html_table_cell("%d", i);
    html_table_close();
    html_clear_class();
    html_table_open(1);
    html_table_cell("outer");
    html_table_open(2);
    html_table_close();  // empty
    html_table_cell("after");
    html_table_close();
    html_close();
    std::string page = read_file(dir / "t.html");
    EXPECT_NE(page.find("<table class=\"funcinfo\">\n<tr><td>1</td><td>2</td></tr>\n<tr><td>3</td><td>4</td></tr>\n"
                        "<tr><td>5</td></table>\n"),
              std::string::npos);
    EXPECT_NE(page.find("<table class=\"\">\n<tr><td>outer<table class=\"\">\n</table>\n</td></tr>\n<tr><td>after</td>"
                        "</table>\n"),
              std::string::npos);
    expect_well_formed(dir / "t.html");
}

TEST(Html, BarsIndentAndCharacters) {
    ScratchDir dir;
    ASSERT_TRUE(html_open((dir / "b.html").c_str(), nullptr, nullptr, nullptr));
    html_bar_open(7, 100, 10);
    html_bar_cell(25.0, "blue");
    html_bar_cell(0, "black");
    html_bar_close();
    for (char c : std::string("a<b>")) html_putc(c);
    html_indent(3);
    html_br();
    html_close();
    EXPECT_EQ(read_file(dir / "b.html"),
              "<HTML>\n<HEAD>\n</HEAD>\n<table border=\"0\" cellspacing=\"0\" width=\"100%\">\n<tr>\n"
              "<td bgcolor=\"blue\" width=\"25.000000%\" height=\"10\"></td>\n"
              "<td bgcolor=\"black\" width=\"0.000000%\" height=\"10\"></td>\n</tr>\n</table>\n"
              "a&lt;b&gt; &nbsp;&nbsp; <br>\n</HTML>\n");
    EXPECT_EQ(html_indent_text(1), "  ");
    expect_well_formed(dir / "b.html");
}

TEST(Html, ReopenedReportKeepsNumberingItsAnchors) {
    ScratchDir dir;
    std::string name = (dir / "r.html").string();
    ASSERT_TRUE(html_open(name.c_str(), "R", "", nullptr));
    html_frames(3);
    html_heading(2, "first");
    html_heading(2, "second");
    html_close();
    html_reopen(name.c_str());
    html_frames(3);
    html_heading(3, "third");
    html_close();
    std::string toc = read_file(dir / "toc_r.html");
    EXPECT_EQ(toc.substr(0, 23), "<!-- labelCnt:  3: -->\n");
    EXPECT_NE(toc.find("HREF=\"main_r.html#2\" target=\"main\">third</A>"), std::string::npos);
    std::string main = read_file(dir / "main_r.html");
    EXPECT_EQ(count_of(main, "</HTML>"), 1);
    EXPECT_NE(main.find("<a name=\"2\"></a><h3 class=\"\">third</h3>\n</HTML>\n"), std::string::npos);
    expect_well_formed(dir / "main_r.html");
    expect_frames_resolve(dir.path(), "r.html");
}

TEST(Html, ContentsStopAtTheLargestCountItsMarkerHolds) {
    ScratchDir dir;
    ASSERT_TRUE(html_open((dir / "big.html").c_str(), "Big", nullptr, nullptr));
    html_frames(2);
    for (unsigned i = 0; i < kHtmlMaxLabels + 5; ++i) html_heading(2, "h");
    html_close();
    std::string toc = read_file(dir / "toc_big.html");
    EXPECT_EQ(toc.substr(0, 23), "<!-- labelCnt:999: -->\n");
    EXPECT_EQ(count_of(toc, "target=\"main\""), static_cast<int>(kHtmlMaxLabels));
    EXPECT_EQ(count_of(read_file(dir / "main_big.html"), "<h2"), static_cast<int>(kHtmlMaxLabels + 5));
}

TEST(Html, PagesThatCannotBeMade) {
    ScratchDir dir;
    // The contents page is a directory: a warning, and a report without contents.
    fs::create_directory(dir / "toc_a.html");
    ASSERT_TRUE(html_open((dir / "a.html").c_str(), "A", nullptr, nullptr));
    testing::internal::CaptureStderr();
    html_frames(3);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not open file"), std::string::npos);
    html_heading(1, "kept");
    html_close();
    std::string main = read_file(dir / "main_a.html");
    EXPECT_NE(main.find("<h1 class=\"\">kept</h1>"), std::string::npos);
    EXPECT_EQ(main.find("<a name"), std::string::npos);

    // The main page is a directory: the content goes nowhere, nothing breaks.
    fs::create_directory(dir / "main_b.html");
    ASSERT_TRUE(html_open((dir / "b.html").c_str(), "B", nullptr, nullptr));
    testing::internal::CaptureStderr();
    html_frames(3);
    testing::internal::GetCapturedStderr();
    html_heading(1, "lost");
    html_table_open(1);
    html_table_cell("x");
    html_table_close();
    html_close();
    EXPECT_EQ(read_file(dir / "toc_b.html").substr(0, 23), "<!-- labelCnt:  1: -->\n");
}

TEST(HtmlDeathTest, MisuseStopsTheProgram) {
    ScratchDir dir;
    EXPECT_EXIT(html_open((dir / "no" / "such" / "x.html").c_str(), nullptr, nullptr, nullptr),
                testing::ExitedWithCode(1), "Could not open file .*x.html");
    EXPECT_EXIT(html_frames(3), testing::ExitedWithCode(1), "main_filename.*html.*70");
    EXPECT_EXIT(html_table_close(), testing::ExitedWithCode(1), "curTable.*html.*226");
}
