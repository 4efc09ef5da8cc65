// The preprocessed text: first line, markers, blank lines, text lines.
#include <gtest/gtest.h>

#include "prexel_run.h"

using namespace prexeltest;

TEST(PrexelOutput, EmptyInputGivesAnEmptyLineAndTheFirstMarker) {
    PrexelRun p;
    RunResult r = p.text("");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "\n# 1 \"t.c\"\n");

    RunOptions from_stdin;
    from_stdin.stdin_text = "";
    r = p.run({"-"}, from_stdin);
    EXPECT_EQ(r.out, "\n# 1 \"\"\n");
    r = p.run({"-Fshown.c", "-"}, from_stdin);
    EXPECT_EQ(r.out, "\n# 1 \"shown.c\"\n");
    // An empty -F name is ignored.
    r = p.run({"-F", "t.c"});
    EXPECT_EQ(r.out, "\n# 1 \"t.c\"\n");
}

TEST(PrexelOutput, FourBlankLinesAreKeptFiveBecomeAMarker) {
    PrexelRun p;
    EXPECT_EQ(p.text("a\n\n\n\n\nb\n").out, "\n# 1 \"t.c\"\na\n\n\n\n\nb\n");
    EXPECT_EQ(p.text("a\n\n\n\n\n\nb\n").out, "\n# 1 \"t.c\"\na\n\n# 7\nb\n");
    // Blank lines at the end of input leave one newline.
    EXPECT_EQ(p.text("a\n\n\n").out, "\n# 1 \"t.c\"\na\n\n");
}

TEST(PrexelOutput, TextLinesCollapseBlanksAndKeepLiterals) {
    PrexelRun p;
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"  x   =\t1 ;  \n", "x = 1 ;\n"},
        {"s = \"a   b\"  ;\n", "s = \"a   b\" ;\n"},
        {"c = ' ' ;\n", "c = ' ' ;\n"},
        {"u = \"open   to the end  \n", "u = \"open   to the end  \n"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\vb\fc\n", "a b c\n"},
        {"no final newline", "no final newline\n"},
        {"s = \"x\\\"  y\" ;\n", "s = \"x\\\"  y\" ;\n"},
    };
    for (const Case &c : cases) EXPECT_EQ(p.text(c.in).out, std::string("\n# 1 \"t.c\"\n") + c.out) << c.in;
    // A NUL byte would read as the end of all input: it is dropped with a warning.
    RunResult r = p.text(std::string("a\0b\nc\n", 6));
    EXPECT_EQ(r.out, "\n# 1 \"t.c\"\nab\nc\n");
    EXPECT_TRUE(reported(r, 1422)) << r.err;
}

TEST(PrexelOutput, CommentsBecomeBlanksOrAreCopied) {
    PrexelRun p;
    EXPECT_EQ(p.text("a/**/b /* c */ d // e\nx\n").out, "\n# 1 \"t.c\"\na b d\nx\n");
    // A comment over three lines: the next text line gets a marker.
    EXPECT_EQ(p.text("a /* 1\n2\n3 */ b\nc\n").out, "\n# 1 \"t.c\"\na b\n\n# 4\nc\n");
    // -C copies comments; the line count stays.
    EXPECT_EQ(p.text("// top\nx = 1; // c\ny /* z */\n", {"-C"}).out,
              "\n# 1 \"t.c\"\n// top\nx = 1;// c\ny/* z */\n");
}

// Macro names are significant to the length limit; the text passes every
// identifier on whole, for the parser to cut and report.
TEST(PrexelOutput, MacroNamesAreCutToTheLengthLimitTextIsNot) {
    PrexelRun p;
    const std::string id40(40, 'q'), other40 = std::string(35, 'q') + "zzzzz";
    struct Case {
        std::vector<std::string> options;
        bool same;  // the two names are one macro
    } cases[] = {{{}, true}, {{"-N20"}, true}, {{"-N40"}, false}, {{"-n35x"}, true}, {{"-N36"}, false}};
    for (const Case &c : cases) {
        RunResult r = p.text("#define " + id40 + " 1\n" + other40 + " " + id40 + "\n", c.options);
        EXPECT_EQ(r.out, "\n# 1 \"t.c\"\n\n" + std::string(c.same ? "1" : other40) + " 1\n") << c.options.size();
    }
    const std::string id300(300, 'q');
    EXPECT_EQ(p.text(id300 + "\n", {"-N300"}).out, "\n# 1 \"t.c\"\n" + id300 + "\n");
}

TEST(PrexelOutput, IncludedFilesGetMarkersWithTheirNames) {
    PrexelRun p;
    p.file("a.c", "int a;\n#include \"sub/b.h\"\nint z;\n");
    p.file("sub/b.h", "b1\n#include \"c.h\"\nb2\n");
    p.file("sub/c.h", "c1\n");
    RunResult r = p.run({"a.c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "\n# 1 \"a.c\"\nint a;\n"
              "\n# 1 \"sub/b.h\"\nb1\n"
              "\n# 1 \"sub/c.h\"\nc1\n"
              "\n# 3 \"sub/b.h\"\nb2\n"
              "\n# 3 \"a.c\"\nint z;\n");
}

TEST(PrexelOutput, SecondFileNameIsTheOutput) {
    PrexelRun p;
    p.file("t.c", "x\n");
    RunResult r = p.run({"t.c", "t.pre"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(p.read("t.pre"), "\n# 1 \"t.c\"\nx\n");
    r = p.run({"t.c", "-"});
    EXPECT_EQ(r.out, "\n# 1 \"t.c\"\nx\n");
}

TEST(PrexelOutput, FileNamesAndOptionsComeFromACommandFileOrStandardInput) {
    PrexelRun p;
    p.file("t.c", "x\n");
    p.file("cmd", "-Fnamed.c \\\n t.c\n  out.pre\n");
    RunResult r = p.run({"@cmd"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(p.read("out.pre"), "\n# 1 \"named.c\"\nx\n");

    RunOptions in;
    in.stdin_text = "\"-Fquoted name.c\" t.c\n";
    r = p.run({}, in);
    EXPECT_EQ(r.out, "\n# 1 \"quoted name.c\"\nx\n");

    r = p.run({"@missing"});
    EXPECT_TRUE(reported(r, 141)) << r.err;
}

// A comment that ends at the edge of a line chunk still stands for a blank.
TEST(PrexelOutput, CommentAtTheEdgeOfALongLineIsABlank) {
    PrexelRun p;
    for (int blanks = 8183; blanks <= 8189; ++blanks) {
        RunResult r = p.text(std::string(size_t(blanks), ' ') + "a/**/b\n");
        EXPECT_EQ(r.status, 0) << blanks << r.err;
        EXPECT_NE(r.out.find("a b\n"), std::string::npos) << blanks;
    }
}
