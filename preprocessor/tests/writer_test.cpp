// Markers, blank lines, the exit hook and the 16-bit string routines.
#include <gtest/gtest.h>

#include <cstdio>

#include "check.h"
#include "include.h"
#include "output.h"
#include "streams.h"
#include "testsupport.h"
#include "wstr.h"

namespace {

std::string contents(FILE *f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    for (int c; (c = std::getc(f)) != EOF;) s.push_back(static_cast<char>(c));
    return s;
}

}  // namespace

TEST(PrexelWriter, MarkersAndBlankLines) {
    FILE *out = std::tmpfile();
    FILE *in = std::tmpfile();
    pp = PrexelState{};
    pp.out = out;
    SourceStream *s = open_main_stream(in, "f.c");
    pp.line = 10;
    // Inside #asm the marker is wrapped and names the line before.
    pp.in_asm = true;
    write_marker();
    pp.in_asm = false;
    EXPECT_FALSE(pp.need_marker);
    flush_blank_lines(3);
    pp.need_marker = true;
    flush_blank_lines(1);
    flush_blank_lines(5);
    s->has_line_name = true;
    s->line_name = u"other.c";
    write_marker();
    pp.list_only = true;
    write_marker();
    flush_blank_lines(2);
    EXPECT_EQ(contents(out), "\n#endasm\n# 9 \"f.c\"\n#asm\n\n\n\n\n# 10\n\n# 10\n\n# 10 \"other.c\"\n");
    pop_stream();
    release_stream(s);
    std::fclose(out);
    pp = PrexelState{};
}

TEST(PrexelWriter, ExitHookWritesTheListAlsoWhenTheRunIsCutShort) {
    qeltest::ScratchDir d;
    const std::string list = (d / "list").string();
    EXPECT_EXIT(
        {
            pp = PrexelState{};
            pp.out = std::tmpfile();
            pp.list_file = std::fopen(list.c_str(), "w");
            include_names_create();
            static char b[] = "b.h";
            static char a[] = "a.h";
            hash_insert(pp.include_names, b, b);
            hash_insert(pp.include_names, a, a);
            set_exit_hook(prexel_exit_hook);
            program_exit(1);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(qeltest::read_file(d / "list"), "a.h\nb.h\n");
}

TEST(PrexelWstr, ConversionsAndComparisons) {
    Unit u[8];
    wstr_from_bytes_n(u, "ab", 5);
    EXPECT_EQ(std::u16string(u, 5), std::u16string(u"ab\0\0\0", 5));
    wstr_from_bytes(u, "\xE9z");
    EXPECT_EQ(u[0], 0xE9);
    EXPECT_EQ(u[2], 0);
    const Unit wide[] = {0x141, 'b', 0x7F1D, 0x100, 'c'};
    char bytes[8] = {};
    wstr_to_bytes(bytes, wide);
    EXPECT_EQ(std::string(bytes), "Ab\x1D");  // stops after the unit whose low byte is 0
    EXPECT_EQ(wstr_atoi(u"0123x"), 123);
    EXPECT_EQ(wstr_atoi(u"-5"), 0);
    const Unit *text = u"a/b/c";
    EXPECT_EQ(wstr_rchr(text, '/'), text + 3);
    EXPECT_EQ(wstr_rchr(text, 'x'), nullptr);
    EXPECT_EQ(wstr_cmp_bytes(u"abc", "abc"), 0);
    EXPECT_LT(wstr_cmp_bytes(u"ab", "abc"), 0);
    EXPECT_GT(wstr_cmp_bytes(u"\x8000", "A"), 0);
    EXPECT_EQ(bytes_from_units(u"a\x7F1E" u"b\x7F1F"), "ab");
}
