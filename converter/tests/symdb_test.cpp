#include "convtest.h"

namespace {

using DravinSymbolDb = ConverterTest;

TEST_F(DravinSymbolDb, LineEndsFollowTheNextStart) {
    uint32_t f = db_file_index("a.c");
    uint32_t g = db_file_index("b.c");
    LineEntry *same1 = db_add_line(1, 0x10, 1, f, 2);
    LineEntry *same2 = db_add_line(2, 0x10, 1, f, 2);
    LineEntry *near = db_add_line(3, 0x20, 1, f, 2);     // next start 0x11F: 255 away
    LineEntry *far = db_add_line(4, 0x11F, 1, f, 2);     // next start 0x21F: 256 away, same file
    LineEntry *other = db_add_line(5, 0x21F, 1, f, 2);   // next start 0x31F: other file
    LineEntry *last = db_add_line(1, 0x31F, 1, g, 2);
    db_finish();
    EXPECT_EQ(same1->end, 0x10u);
    EXPECT_EQ(same2->end, 0x1Fu);
    EXPECT_EQ(near->end, 0x11Eu);
    EXPECT_EQ(far->end, 0x11Fu);
    EXPECT_EQ(other->end, 0x21Fu);
    EXPECT_EQ(last->end, 0x31Fu);
    EXPECT_EQ(messages(), std::vector<unsigned>{1289});  // only where file and segment agree
    // Each file's lines, by line number.
    ASSERT_EQ(db_file_at(f)->lines.size(), 5u);
    EXPECT_EQ(db_file_at(f)->lines[0], same1);
}

// A line's range ends with the segment (psect) that holds it: a table placed
// after it holds no code of that line. Segments count bytes; line addresses
// of program memory count words on a 14-bit core.
TEST_F(DravinSymbolDb, ALineEndsWithItsSegment) {
    run().sections = {"CODE"};
    run().processor = "QL14C80";
    run().processor_list = {"QEL14"};
    const uint32_t code = db_add_segment("CODE", 0, 0, 0, 1);
    db_add_segment("text", 0x20, 0x10, 0x20, code);     // words 0x10-0x17
    db_add_segment("table", 0x30, 0x40, 0x30, code);    // words 0x18-0x37
    const uint32_t f = db_file_index("a.c");
    LineEntry *first = db_add_line(5, 0x10, code, f, 2);
    LineEntry *last = db_add_line(6, 0x14, code, f, 2);
    db_add_line(9, 0x30, code, f, 2);
    db_finish();
    EXPECT_EQ(first->end, 0x13u);
    EXPECT_EQ(last->end, 0x17u);  // not up to the next line at 0x30
}

TEST_F(DravinSymbolDb, SymbolsByNameAndValue) {
    uint32_t f = db_file_index("m.c");
    SymbolEntry *first = db_add_symbol("_x", 5, 0, f, 0);
    db_add_symbol("_x", 6, 0, f, 0);
    db_add_symbol("Fx", 7, 0, f, 0);
    EXPECT_EQ(db_symbol("_x"), first);
    EXPECT_NE(db_symbol("Fx"), nullptr);
    EXPECT_EQ(db_symbol_at(7), nullptr);  // names beginning with F are never found by value
    EXPECT_EQ(db_symbol_at(6)->name, "_x");
    db_finish();
    EXPECT_EQ(db_file_at(f)->symbols.size(), 3u);
    EXPECT_EQ(db_file_symbol("M.C", "_x"), first);
}

TEST_F(DravinSymbolDb, FileNamesUnderStripExtensions) {
    db().strip_extensions = true;
    uint32_t a = db_file_index("Dir/Main.c");
    EXPECT_EQ(db_file_index("dir/main.obj"), a);
    EXPECT_EQ(db_file_at(a)->name, "Dir/Main");
    EXPECT_EQ(db_file_index("noext"), a + 1);
}

TEST_F(DravinSymbolDb, DataBlocksAreAssignedMergedAndWidenTheirSegment) {
    db_add_segment("text", 0x100, 0x20, 0x100, 1);
    db_add_segment("data", 0x200, 0x10, 0x200, 2);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    db_add_data(0x104, bytes + 4, 4, 0);   // second half of a text run
    db_add_data(0x100, bytes, 4, 0);       // first half: the two merge
    db_add_data(0x20C, bytes, 8, 0);       // straddles the end of data: cut there
    db_add_data(0x108, bytes, 2, 2);       // adjacent but in another segment: kept apart
    db_add_data(0xF8, bytes, 2, 1);        // below text's load address: text moves down
    db_finish();
    const auto &b = db().blocks;
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0].segment, 0u);  // the piece past every segment
    EXPECT_EQ(b[0].address, 0x210u);
    EXPECT_EQ(b[0].bytes, std::vector<uint8_t>(bytes + 4, bytes + 8));
    EXPECT_EQ(b[1].address, 0xF8u);
    EXPECT_EQ(b[2].address, 0x100u);
    EXPECT_EQ(b[2].bytes, std::vector<uint8_t>(bytes, bytes + 8));
    EXPECT_EQ(b[3].segment, 2u);
    EXPECT_EQ(b[3].address, 0x108u);
    EXPECT_EQ(b[4].segment, 2u);  // the piece data holds
    EXPECT_EQ(b[4].address, 0x20Cu);
    EXPECT_EQ(b[4].bytes, std::vector<uint8_t>(bytes, bytes + 4));
    const SegmentEntry &text = *db().segments[0];
    EXPECT_EQ(text.load, 0xF8u);
    EXPECT_EQ(text.address, 0xF8u);
    EXPECT_EQ(text.size, 0x28u);
}

// A HEX record holding the end of one psect and the start of the next is cut
// at the border, and a program-memory segment takes its bytes before a
// data-memory segment whose addresses have the same numbers.
TEST_F(DravinSymbolDb, ARecordAcrossSegmentsIsCutAndProgramMemoryComesFirst) {
    run().sections = {"CODE"};
    const uint32_t ram = db_add_segment("BANK0", 0, 0, 0, 1), code = db_add_segment("CODE", 0, 0, 0, 2);
    db_add_segment("cstack", 0x20, 0x30, 0x20, ram);   // data memory 0x20-0x4F
    db_add_segment("cinit", 0x16, 0x0A, 0x16, code);  // program memory 0x16-0x1F
    db_add_segment("text", 0x20, 0x40, 0x20, code);   // program memory 0x20-0x5F
    std::vector<uint8_t> record(16);
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i);
    db_add_data(0x12, record.data(), 16, 0);
    db_finish();
    const auto &b = db().blocks;
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(std::make_tuple(b[0].address, b[0].length(), b[0].segment), std::make_tuple(0x12u, 4u, 0u));
    EXPECT_EQ(std::make_tuple(b[1].address, b[1].length(), b[1].segment), std::make_tuple(0x16u, 10u, 4u));
    EXPECT_EQ(std::make_tuple(b[2].address, b[2].length(), b[2].segment), std::make_tuple(0x20u, 2u, 5u));
    EXPECT_EQ(b[2].bytes, std::vector<uint8_t>({14, 15}));
}

TEST_F(DravinSymbolDb, SegmentAtAddress) {
    db_add_segment("CODE", 0, 0, 0, 1);
    db_add_segment("text", 0x10, 0x10, 0x10, 1);
    EXPECT_EQ(db_segment_at(0x8, 1, 2), 2u);   // 0x8 units of 2 bytes
    EXPECT_EQ(db_segment_at(0x20, 1, 1), 1u);  // none holds it: the space itself
    EXPECT_EQ(db_space_segment(db().segments[1].get())->name, "CODE");
}

}  // namespace
