// The symbol file and the map's class table: what the writers produce, the
// readers take back; lines that do not fit are reported, never overrun.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "mapclass.h"
#include "symbolfile.h"
#include "testsupport.h"

namespace {

std::string chomp(std::string line) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

// A temporary stream holding the text, rewound.
std::FILE *stream_of(const std::string &text) {
    std::FILE *f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
}

}  // namespace

TEST(SymbolFile, LongFormLinesReadBack) {
    SymfPsect code{0x7F0, 0x7F0, "CODE"}, low{0x200, 0x100, nullptr};
    struct Case {
        std::string line;
        const char *text;
        uint32_t value, delta;
        const char *klass;  // null: none
    } cases[] = {
        {symf_long_line("_main", 0x7F0, 0x10, &code, true), "_main 7F0 0 CODE\n", 0x7F0, 0, "CODE"},
        {symf_long_line("_x", 0x210, 0x10, &low, true), "_x 210 -100 ABS\n", 0x210, 0u - 0x100, "ABS"},
        {symf_long_line("_y", 0x12, 0x10, &low, false), "_y 12 -100\n", 0x12, 0u - 0x100, nullptr},
        {symf_long_line("_abs", 0x300, 0x90, nullptr, true), "_abs 300\n", 0x300, 0, nullptr},
        {symf_long_line("a", 0xFFFFFFFE, 1, nullptr, true), "a stk -2\n", 0, 0, nullptr},
        {symf_long_line("b", 0x1F, 3, nullptr, true), "b reg 1F\n", 0, 0, nullptr},
        {symf_long_line("x.c", 9, 5, nullptr, true), "x.c\n", 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.line, c.text);
        if (c.line.find(" stk ") != std::string::npos || c.line.find(" reg ") != std::string::npos) continue;
        SymfSymbol s;
        const char *what = nullptr;
        ASSERT_TRUE(symf_parse_symbol(chomp(c.line), s, what)) << c.text;
        EXPECT_EQ(s.value, c.value) << c.text;
        EXPECT_EQ(s.delta, c.delta) << c.text;
        EXPECT_EQ(s.has_class, c.klass != nullptr) << c.text;
        if (c.klass) {
            EXPECT_EQ(s.klass, c.klass) << c.text;
        }
    }
    // A path with blanks is one name; a bad value names the field at fault.
    SymfSymbol s;
    const char *what = nullptr;
    ASSERT_TRUE(symf_parse_symbol(chomp(symf_path_line("/a dir/x.obj")), s, what));
    EXPECT_EQ(s.name, "/a dir/x.obj");
    EXPECT_FALSE(symf_parse_symbol("_z 12G", s, what));
    EXPECT_STREQ(what, "symbol value");
    EXPECT_FALSE(symf_parse_symbol("_z 12 -1FFFFFFFF", s, what));
    EXPECT_STREQ(what, "psect delta");
}

TEST(SymbolFile, SegmentShortAndMappedFormsReadBack) {
    std::string line = symf_segment_line("text", 0x7F0, 0x10, "", 0x1000);
    EXPECT_EQ(line, "text 7F0 7FF ABS 1000\n");
    SymfSegment seg;
    const char *what = nullptr;
    ASSERT_TRUE(symf_parse_segment(chomp(line), seg, what));
    EXPECT_EQ(seg.start, 0x7F0u);
    EXPECT_EQ(seg.size, 0x10u);
    EXPECT_EQ(seg.klass, "ABS");
    EXPECT_EQ(seg.load, 0x1000u);
    EXPECT_FALSE(symf_parse_segment("text 7F0 7EF CODE 0", seg, what));
    EXPECT_STREQ(what, "segment bounds");
    EXPECT_FALSE(symf_parse_segment("text 7F0", seg, what));
    EXPECT_STREQ(what, "segment line");

    line = symf_short_line(0x12, "_main");
    EXPECT_EQ(line, "0012 _main\n");
    uint32_t value = 0;
    std::string name;
    ASSERT_TRUE(symf_parse_short(chomp(line), value, name));
    EXPECT_EQ(value, 0x12u);
    EXPECT_EQ(name, "_main");

    SymfMapped m;
    ASSERT_TRUE(symf_parse_mapped(chomp(symf_mapped_symbol_line("_x", "ram", 0x20, true)), m));
    EXPECT_EQ(m.kind, 'Y');
    EXPECT_EQ(m.space, "ram");
    EXPECT_EQ(m.value, 0x20u);
    ASSERT_TRUE(symf_parse_mapped(chomp(symf_mapped_symbol_line("_k", "", 5, false)), m));
    EXPECT_EQ(m.kind, 'A');
    EXPECT_EQ(m.space, "");
    ASSERT_TRUE(symf_parse_mapped(chomp(symf_mapped_segment_line("text", "rom", 0x100, 0x20)), m));
    EXPECT_EQ(m.kind, 'G');
    EXPECT_EQ(m.value, 0x100u);
    EXPECT_EQ(m.high, 0x11Fu);
    EXPECT_FALSE(symf_parse_mapped("SY _x", m));
}

TEST(SymbolFile, OverLongLinesAreReportedAndSkipped) {
    const std::string text = "a 1\r\n" + std::string(kSymfMaxLine + 10, 'x') + " 2\nb 3";
    std::FILE *f = stream_of(text);
    SymfLineReader in(f, "l.sym");
    std::string line;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(in.next(line));
    EXPECT_EQ(line, "a 1");
    ASSERT_TRUE(in.next(line));
    EXPECT_EQ(line, "b 3");
    EXPECT_EQ(in.line_number(), 3u);
    EXPECT_FALSE(in.next(line));
    std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("3801"), std::string::npos) << said;
    std::fclose(f);
}

TEST(MapClassTable, WrittenTableReadsBack) {
    std::string text = "Linker command line:\n\n";
    text += kMapTotalHeading;
    text += mapc_class_line("CODE", false, 0, 0);
    text += mapc_psect_line("maintext", false, 0x7F9, 0x7F9, 7, nullptr, 0);
    text += mapc_psect_line("a_very_long_psect_name_beyond_thirty_chars", false, 0x10, 0x10, 2, nullptr, 0);
    text += "\n";
    text += mapc_class_line("BANK0", true, 0x20, 0x6F);
    text += mapc_psect_line("bss", false, 0x20, 0x120, 0x10, "DATA", 1);
    text += "\n";
    text += kMapNonClassed;
    text += mapc_psect_line("loose", false, 1, 1, 1, nullptr, 0);
    EXPECT_NE(text.find("        CLASS   BANK0           Bounds: 20-6F\n"), std::string::npos);
    EXPECT_NE(text.find("                maintext                            7F9      7F9        7         0\n"),
              std::string::npos)
        << text;
    std::FILE *f = stream_of(text);
    std::vector<MapClassBlock> classes;
    ASSERT_TRUE(mapc_read(f, classes));
    std::fclose(f);
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].name, "CODE");
    ASSERT_EQ(classes[0].psects.size(), 2u);
    EXPECT_EQ(classes[0].psects[0].name, "maintext");
    EXPECT_EQ(classes[0].psects[0].link, 0x7F9u);
    EXPECT_EQ(classes[0].psects[0].length, 7u);
    EXPECT_EQ(classes[0].psects[1].name, "a_very_long_psect_name_beyond_");  // cut at 30 characters
    EXPECT_EQ(classes[1].name, "BANK0");
    ASSERT_EQ(classes[1].psects.size(), 1u);
    EXPECT_EQ(classes[1].psects[0].link, 0x20u);
    EXPECT_EQ(classes[1].psects[0].load, 0x120u);
    EXPECT_EQ(mapc_psect_line("r", true, 5, 6, 7, nullptr, 2), std::string(16, ' ') + "r" + std::string(29, ' ') +
                                                                   " " + std::string(8, ' ') + "        6        7         2\n");
}
