#include "convtest.h"

namespace {

using DravinSymbolFile = ConverterTest;

TEST_F(DravinSymbolFile, Probe) {
    struct Case {
        const char *text;
        bool accepted;
    } cases[] = {
        {"%locals\n", true},   {"%segments\n", true},   {"name 12AB -4\n", true}, {"name - 0\n", true},
        {"name 12AB\n", false}, {"name xyz 1\n", false}, {"%locals", false},      {"", false},
    };
    for (const Case &c : cases) EXPECT_EQ(sym_probe(input(c.text)), c.accepted) << c.text;
}

TEST_F(DravinSymbolFile, ReadsSymbolsSegmentsLinesAndPsectBounds) {
    sym_read(input("_g 10 0 ABS\n"
                   "_h 12 0 BANK0\n"
                   "__Ltext 100\n"
                   "__Htext 1FF\n"
                   "%segments\n"
                   "text 0 7FF CODE\n"
                   "%locals\n"
                   "prog.c\n"
                   "_l 120 0 CODE\n"
                   "12 140 0 CODE\n"
                   "_s stk -4\n",
                   "prog.sym"));
    EXPECT_TRUE(messages().empty()) << captured_messages();
    SymbolEntry *g = db_symbol("_g");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->flags, uint32_t{SYM_ABSOLUTE});
    EXPECT_EQ(g->segment, 0u);
    SymbolEntry *h = db_symbol("_h");
    EXPECT_EQ(db_segment_at_index(h->segment)->name, "BANK0");
    EXPECT_EQ(h->flags, 0u);
    EXPECT_EQ(db_symbol("__Ltext"), nullptr);
    SymbolEntry *l = db_symbol("_l");
    EXPECT_EQ(l->flags, uint32_t{SYM_LOCAL});
    EXPECT_EQ(l->psect->name, "text");
    EXPECT_EQ(db_file_at(l->file)->name, "prog.c");
    EXPECT_EQ(db_file_at(g->file)->name, "prog.sym");
    const SegmentEntry *text = db_segment("text");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size, 0x800u);
    EXPECT_EQ(text->load, 0u);
    EXPECT_EQ(db_segment_at_index(text->space)->name, "CODE");
    ASSERT_EQ(db().lines.size(), 1u);
    EXPECT_EQ(db().lines[0]->line, 12u);
    EXPECT_EQ(db().lines[0]->flags, 2u);
    EXPECT_EQ(db_symbol("_s"), nullptr);  // stack offsets carry no address
}

TEST_F(DravinSymbolFile, ALineThatDoesNotParseIsReportedAndSkipped) {
    sym_read(input("_a 10\n_b zz 0 CODE\n_c 1FFFFFFFFF 0 CODE\n%segments\nseg 10\n", "bad.sym"));
    EXPECT_EQ(messages(), (std::vector<unsigned>{3604, 3604, 3604}));
    EXPECT_TRUE(db_symbol("_a"));
    EXPECT_FALSE(db_symbol("_b"));
    EXPECT_FALSE(db_symbol("_c"));
    EXPECT_EQ(db_segment("seg"), nullptr);
}

TEST_F(DravinSymbolFile, ALineWithoutItsLineFeedEndsTheReading) {
    sym_read(input("_a 10\n" + std::string(300, 'x') + " 1\n_b 20\n_c 30"));
    EXPECT_TRUE(db_symbol("_a"));
    EXPECT_FALSE(db_symbol("_b"));
    EXPECT_FALSE(db_symbol("_c"));
}

TEST_F(DravinSymbolFile, WriterPutsGlobalsFirst) {
    uint32_t code = db_add_segment("CODE", 0, 0, 0, 1);
    uint32_t f = db_file_index("a.c");
    db_file_index("b.c");
    uint32_t g = db_file_index("c.c");
    db_add_symbol("_glob", 0x10, 0, 0, SYM_ABSOLUTE);
    db_add_symbol("_loc", 0x30, code, f, SYM_LOCAL);
    db_add_line(7, 0x30, code, f, 2);
    db_add_symbol("_z", 0x5, code, g, 0);
    std::string out;
    sym_write(out, "x.sym");
    EXPECT_EQ(out,
              "_glob 10\n"
              "%locals\n"
              "a.c\n"
              "_loc 30 1 CODE\n"
              "7 30 1 CODE\n"
              "b.c\n"
              "c.c\n"
              "_z 5 1 CODE\n");
}

// Source names of every kind (C, headers, the library's templates) start a
// file; an empty name starts code of no line, whose entries belong to no
// file. Written back, the file keeps its global part, segments and files.
TEST_F(DravinSymbolFile, FilesOfEveryKindAndARoundTrip) {
    const std::string text = "_main 10 0 CODE\n"
                             "_g 20 0 BANK0\n"
                             "_k 5\n"
                             "%segments\n"
                             "text 20 3F CODE 20\n"
                             "bss 20 2F BANK0 20\n"
                             "%locals\n"
                             "m.obj\n"
                             "m.c\n"
                             "_s 12 0 CODE\n"
                             "4 10 0 CODE\n"
                             "/lib/rt/div.tpl\n"
                             "51 18 0 CODE\n"
                             "e2e.h\n"
                             "14 1C 0 CODE\n"
                             "\n"
                             "0 1E 0 CODE\n";
    run().processor = "QL14C80";  // the module has no debug file to name the machine
    sym_read(input(text, "x.sym"));
    EXPECT_TRUE(messages().empty()) << captured_messages();
    std::vector<std::pair<uint32_t, std::string>> lines;
    for (auto &l : db().lines) lines.emplace_back(l->line, l->file ? db_file_at(l->file)->name : "");
    EXPECT_EQ(lines, (decltype(lines){{4, "m.c"}, {51, "/lib/rt/div.tpl"}, {14, "e2e.h"}, {0, ""}}));
    EXPECT_EQ(db_file_at(db_symbol("_s")->file)->name, "m.c");
    const std::string written = "_k 5\n"
                                "_main 10 1 CODE\n"
                                "_g 20 2 BANK0\n"
                                "%segments\n"
                                "text 20 3F CODE 20\n"
                                "bss 20 2F BANK0 20\n"
                                "%locals\n"
                                "m.obj\n"
                                "m.c\n"
                                "4 10 1 CODE\n"
                                "_s 12 1 CODE\n"
                                "/lib/rt/div.tpl\n"
                                "51 18 1 CODE\n"
                                "e2e.h\n"
                                "14 1C 1 CODE\n"
                                "\n"
                                "0 1E 1 CODE\n";
    std::string out;
    sym_write(out, "y.sym");
    EXPECT_EQ(out, written);
    // And once more: what it wrote reads back to the same file.
    db_reset();
    debuginfo_reset();
    sym_read(input(out, "y.sym"));
    EXPECT_TRUE(messages().empty()) << captured_messages();
    std::string again;
    sym_write(again, "z.sym");
    EXPECT_EQ(again, written);
}

}  // namespace
