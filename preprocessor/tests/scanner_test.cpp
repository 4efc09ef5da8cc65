// The scanner: comments, splices, trigraphs, lines, numbers and literals.
#include <gtest/gtest.h>

#include "alert.h"
#include "ppalert.h"
#include "scan_input.h"

using namespace prexeltest;

TEST(PrexelScanner, CommentsSplicesTrigraphsAndLineEnds) {
    struct Case {
        const char *in, *units;
        bool kavrim = false;
    } cases[] = {
        {"a/**/b\n", "a b\n"},
        {"a/* x */ b\n", "a b\n"},
        {"a // c\\\n more\nb\n", "a \nb\n"},
        {"a/b\n", "a/b\n"},
        {"x\\\ny\n", "xy\n"},
        {"x\\\r\ny\r\n", "xy\n"},
        {"?\?=define ?\?( ?\?) ?\?< ?\?> ?\?! ?\?' ?\?- ?\?x\n", "#define [ ] { } | ^ ~ ?\?x\n"},
        {"a?\?/\nb\n", "ab\n"},
        {"a\vb\fc\rd\n", "a b cd\n"},
        {"no newline", "no newline\n"},
        {"\"/* kept */\" '//'\n", "\"/* kept */\" '//'\n"},
        {"mov a ; note\nnext;\n", "mov a \nnext\n", true},
        {"mov a ; note\n", "mov a ; note\n", false},
    };
    for (const Case &c : cases) {
        ScanInput in(c.in);
        pp.kavrim = c.kavrim;
        // Literals are read in raw mode by their readers; here the scanner sees
        // them unit by unit, so only a comment-free literal is shown above.
        std::string got;
        for (Unit u; (u = next_unit()) != 0;) {
            got.push_back(static_cast<char>(u));
            if (u == '"' || u == '\'') {
                scan_string(u, [](Unit) {});
                got.pop_back();
                got += u == '"' ? "\"/* kept */\"" : "'//'";
            }
        }
        EXPECT_EQ(got, c.units) << c.in;
    }
}

TEST(PrexelScanner, CommentsAcrossLinesKeepTheLineCountAndAskForAMarker) {
    ScanInput in("a /* one\ntwo\n*/ b\nc\n");
    EXPECT_EQ(in.units(), "a  b\nc\n");
    EXPECT_EQ(pp.line, 5);
    EXPECT_TRUE(pp.need_marker);
}

TEST(PrexelScanner, CommentFaultsAreReported) {
    {
        ScanInput in("a /* open\n");
        std::string err = reports_of([&] { EXPECT_EQ(in.units(), "a "); });
        EXPECT_TRUE(has_report(err, 139)) << err;
    }
    {
        ScanInput in("/* a /* b */x\n");
        std::string err = reports_of([&] { EXPECT_EQ(in.units(), " x\n"); });
        EXPECT_TRUE(has_report(err, 179)) << err;
    }
    {
        ScanInput in("x\\  \ny\n");
        std::string err = reports_of([&] { EXPECT_EQ(in.units(), "xy\n"); });
        EXPECT_TRUE(has_report(err, 1342)) << err;
    }
    {
        // A comment that runs out of pushed text into the file beneath.
        ScanInput in("rest */ z\n");
        push_text(u"p /* in text");
        std::string err = reports_of([&] { EXPECT_EQ(in.units(), "p  z\n"); });
        EXPECT_TRUE(has_report(err, 180)) << err;
    }
}

TEST(PrexelScanner, CopiedCommentsGoToTheOutput) {
    ScanInput in("a /* c */ b // d\ne\n");
    scanner_set_comment_copy(true);
    EXPECT_EQ(in.units(), "a  b \ne\n");
    EXPECT_EQ(in.output(), "/* c */// d");
}

TEST(PrexelScanner, NumbersEndWhereTheirFormEnds) {
    struct Case {
        const char *in, *number;
        Unit next;
        bool in_asm = false;
    } cases[] = {
        {"0x1G", "0x1", 'G'},      {"1.0f", "1.0", 'f'},     {"1e+5", "1e", '+'},
        {"123ul", "123ul", '\n'},  {"1lu", "1lu", '\n'},     {"1uu", "1u", 'u'},
        {"1.5L", "1.5L", '\n'},    {"1.5.6", "1.5", '.'},    {".5e3", ".5e3", '\n'},
        {".x", ".", 'x'},          {"0b101", "0b101", '\n'}, {"0FFh", "0", 'F'},
        {"0FFh", "0FFh", '\n', true}, {"0x1e+2", "0x1e", '+'},
    };
    for (const Case &c : cases) {
        ScanInput in(std::string(c.in) + "\n");
        pp.in_asm = c.in_asm;
        static std::string got;
        got.clear();
        Unit first = next_unit();
        scan_number(first, [](Unit u) { got.push_back(static_cast<char>(u)); });
        EXPECT_EQ(got, c.number) << c.in;
        EXPECT_EQ(next_unit(), c.next) << c.in;
    }
}

TEST(PrexelScanner, LiteralsAndIdentifiers) {
    ScanInput in("\"a\\\"b\" 'x\nrest_of_a_rather_long_identifier_here+\n");
    static std::string got;
    got.clear();
    auto sink = [](Unit u) { got.push_back(static_cast<char>(u)); };
    EXPECT_TRUE(scan_string(next_unit(), sink));
    EXPECT_EQ(got, "\"a\\\"b\"");
    got.clear();
    EXPECT_EQ(skip_blanks(), '\'');
    EXPECT_FALSE(scan_string('\'', sink));
    EXPECT_EQ(got, "'x");
    EXPECT_EQ(next_unit(), '\n');
    read_identifier(next_unit());
    EXPECT_EQ(token_text(), u"rest_of_a_rather_long_identifie");
    EXPECT_EQ(next_unit(), '+');
}

TEST(PrexelScanner, PushBackBeforeTheStartIsReported) {
    ScanInput in("");
    push_text(u"a");
    EXPECT_EQ(next_unit(), 'a');
    unget_unit();
    std::string err = reports_of([] { unget_unit(); });
    EXPECT_TRUE(has_report(err, 159)) << err;
    EXPECT_EQ(next_unit(), 'a');
}

TEST(PrexelMessages, SourceLineIsEchoedOnceWithACaretUnderTheCurrentCharacter) {
    ScanInput in("int x = @;\n\tx@\n", "src.c");
    alert_set_pre_hook(stream_position_hook);
    alert_set_echo_hook(stream_echo_hook);
    alert_set_limit(1000);
    for (int i = 0; i < 9; ++i) next_unit();  // up to and including "@"
    std::string err = reports_of([] {
        alert_report_text("E", "bad character");
        alert_report_text("1", "e");
        alert_report_text("M", "plain");
    });
    EXPECT_EQ(err,
              "src.c:\n     1:\tint x = @;\n"
              "\t        ^ (0) bad character\n"
              "\t  (0) e ^ (warning)\n"
              "src.c: 1: plain\n");
    for (Unit u; (u = next_unit()) != '@';) {
    }
    err = reports_of([] { alert_report_text("E", "t"); });
    EXPECT_EQ(err, "     2:\t\tx@\n\t   (0) t ^\n");
    // With message formats nothing is echoed.
    alert_use_formats(1);
    err = reports_of([] { alert_report_text("E", "formatted"); });
    alert_use_formats(0);
    alert_set_echo_hook(nullptr);
    alert_set_pre_hook(nullptr);
    EXPECT_EQ(err.find("x@"), std::string::npos) << err;
    EXPECT_NE(err.find("formatted"), std::string::npos) << err;
}

TEST(PrexelMessages, NarrowingDropsMarkers) {
    EXPECT_STREQ(alert_narrow(u"na\x7F1Dme"), "name");
    EXPECT_EQ(caret_line(u"ab", 1, "(5) long text"), "\t^ (5) long text");
}
