// 8051 object modules, plain and extended: record framing and checksums,
// written files read back, the typed debug items and type definitions of the
// extended form, listings, and damaged or lying records.
#include <cstdlib>
#include <ctime>

#include "convtest.h"
#include "hexcheck.h"

namespace omf51_test {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A record as the format frames it, built here without the converter's code.
std::string frame(uint8_t type, const Bytes &body) {
    const size_t length = body.size() + 1;
    std::string r;
    r += static_cast<char>(type);
    r += static_cast<char>(length & 0xFF);
    r += static_cast<char>(length >> 8);
    r.append(body.begin(), body.end());
    unsigned sum = 0;
    for (unsigned char c : r) sum += c;
    r += static_cast<char>((256 - sum % 256) % 256);
    return r;
}

Bytes name(const std::string &s) {
    Bytes b(s.size() + 1, static_cast<uint8_t>(s.size()));
    for (size_t i = 0; i < s.size(); ++i) b[i + 1] = static_cast<uint8_t>(s[i]);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Rec {
    uint8_t type;
    Bytes body;
};

// The records of a written file; every checksum is recomputed here.
std::vector<Rec> records(const std::string &file) {
    std::vector<Rec> out;
    size_t pos = 0;
    while (pos < file.size()) {
        EXPECT_GE(file.size() - pos, 4u) << "record cut at " << pos;
        if (file.size() - pos < 4) break;
        const auto *p = reinterpret_cast<const uint8_t *>(file.data() + pos);
        const size_t length = p[1] | p[2] << 8;
        EXPECT_LE(3 + length, file.size() - pos) << "record at " << pos;
        if (3 + length > file.size() - pos || length == 0) break;
        unsigned sum = p[0] + p[1] + p[2];
        for (size_t i = 0; i + 1 < length; ++i) sum += p[3 + i];
        EXPECT_EQ(p[2 + length], (256 - sum % 256) % 256) << "checksum of the record at " << pos;
        out.push_back({p[0], Bytes(p + 3, p + 2 + length)});
        pos += 3 + length;
    }
    return out;
}

std::string types_of(const std::vector<Rec> &recs) {
    std::string s;
    for (const Rec &r : recs) s += fmt("%02X ", r.type);
    return s;
}

class OmfFormats : public ConverterTest {
protected:
    std::string listed(bool (*list)(const InputFile &), const std::string &file, int verbose = 0) {
        return printed(list, input(Bytes(file.begin(), file.end()), "in.omf"), verbose);
    }
    static std::string written(int (*write)(std::string &, const std::string &), const std::string &path = "out.abs") {
        std::string out;
        write(out, path);
        return out;
    }
    static InputFile file_input(const std::string &file) { return input(Bytes(file.begin(), file.end()), "in.omf"); }
    static const SymbolEntry *symbol(const std::string &n) { return db_symbol(n); }
    static std::string segment_name(const SymbolEntry *s) {
        const SegmentEntry *seg = db_segment_at_index(s->segment);
        return seg ? seg->name : "";
    }
    // A debug file of the scratch directory, read as module m.obj on the 8051 machine.
    DebugSymbol *debug8051(const std::string &text) {
        run().processor = "8051";
        qeltest::write_file(dir_ / "m.sdb", text);
        return sdb_read((dir_ / "m.obj").string());
    }
};

// ---- Plain form ----------------------------------------------------------------

TEST_F(OmfFormats, WrittenModuleHasItsRecordsInOrderAndReadsBack) {
    const uint32_t prog = db_file_index("prog.c");
    db_file_index("empty.c");  // neither symbols nor lines: no scope of its own
    const uint32_t util = db_file_index("util.c");
    const uint32_t code = db_add_segment("CODE", 0, 0x1000, 0, 1);
    const uint32_t idata = db_add_segment("idata", 0x80, 0x80, 0x80, 2);
    db_add_symbol("_main", 0x100, code, prog, SYM_FUNCTION);
    db_add_symbol("_count", 0x81, idata, prog, 0);
    db_add_symbol("hidden", 0x82, idata, prog, SYM_LOCAL);
    db_add_symbol("K", 5, 0, prog, SYM_ABSOLUTE);
    db_add_line(10, 0x100, code, prog, 2);
    db_add_line(11, 0x104, code, prog, 2);
    const std::string long_name(50, 'n');
    db_add_symbol(long_name, 0x200, code, util, SYM_FUNCTION);
    Bytes image(600);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
    db_add_data(0x100, image.data(), 600, 0);
    db_finish();

    const std::string file = written(omf51_write, "x.omf");
    const auto recs = records(file);
    EXPECT_EQ(types_of(recs), "02 10 12 12 12 10 06 06 06 10 12 10 04 ");
    ASSERT_EQ(recs.size(), 13u);
    EXPECT_EQ(recs[0].body, cat({name("PROG"), {0xFF, 0x00}}));
    EXPECT_EQ(recs[1].body, cat({{0}, name("PROG")}));
    // Public symbols: CODE function without the variable bit, IDATA variable, NUMBER.
    EXPECT_EQ(recs[2].body, cat({{1, 0, 0x00, 0x00, 0x01, 0}, name("_MAIN"), {0, 0x43, 0x81, 0x00, 0}, name("_COUNT"),
                                 {0, 0x45, 0x05, 0x00, 0}, name("K")}));
    EXPECT_EQ(recs[3].body, cat({{0, 0, 0x43, 0x82, 0x00, 0}, name("HIDDEN")}));
    EXPECT_EQ(recs[4].body, (Bytes{3, 0, 0x00, 0x01, 10, 0, 0, 0x04, 0x01, 11, 0}));
    EXPECT_EQ(recs[5].body, cat({{3}, name("PROG")}));
    EXPECT_EQ(recs[6].body.size(), 3u + 256);
    EXPECT_EQ(recs[7].body.size(), 3u + 256);
    EXPECT_EQ(recs[8].body.size(), 3u + 88);
    EXPECT_EQ((Bytes{recs[8].body.begin(), recs[8].body.begin() + 3}), (Bytes{0, 0x00, 0x03}));
    EXPECT_EQ(recs[9].body, cat({{0}, name("UTIL")}));
    EXPECT_EQ(recs[10].body, cat({{1, 0, 0x00, 0x00, 0x02, 0}, name(std::string(40, 'N'))}));
    EXPECT_EQ(recs[12].body, cat({name("PROG"), {0, 0, 0x0F, 0}}));

    db_reset();
    EXPECT_EQ(omf51_read(file_input(file)), 1);
    EXPECT_TRUE(messages().empty()) << captured_messages();
    db_finish();
    ASSERT_EQ(db().blocks.size(), 1u);
    EXPECT_EQ(db().blocks[0].address, 0x100u);
    EXPECT_EQ(db().blocks[0].bytes, image);
    struct Expect {
        const char *name;
        uint32_t value, flags;
        const char *segment, *file;
    } expected[] = {
        {"_MAIN", 0x100, SYM_FUNCTION, "CODE", "PROG"},
        {"_COUNT", 0x81, 0, "IDATA", "PROG"},
        {"HIDDEN", 0x82, SYM_LOCAL, "IDATA", "PROG"},
        {"K", 5, 0, "", "PROG"},
        {"NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", 0x200, SYM_FUNCTION, "CODE", "UTIL"},
    };
    for (const Expect &e : expected) {
        const SymbolEntry *s = symbol(e.name);
        ASSERT_TRUE(s) << e.name;
        EXPECT_EQ(s->value, e.value) << e.name;
        EXPECT_EQ(s->flags, e.flags) << e.name;
        EXPECT_EQ(segment_name(s), e.segment) << e.name;
        EXPECT_EQ(db_file_at(s->file)->name, e.file) << e.name;
    }
    ASSERT_EQ(db().lines.size(), 2u);
    EXPECT_EQ(db().lines[1]->line, 11u);
    EXPECT_EQ(db().lines[1]->start, 0x104u);
    EXPECT_EQ(db_file_at(db().lines[1]->file)->name, "PROG");
}

TEST_F(OmfFormats, DebugItemsHoldAboutFiveHundredBytes) {
    const uint32_t f = db_file_index("big.c");
    for (int i = 0; i < 30; ++i) db_add_symbol(fmt("S%019d", i), static_cast<uint32_t>(i), 0, f, 0);
    db_finish();
    const auto recs = records(written(omf51_write));
    ASSERT_EQ(types_of(recs), "02 10 12 12 10 04 ");
    EXPECT_EQ(recs[2].body.size(), 521u);  // 20 entries of 26 bytes after the definition type
    EXPECT_EQ(recs[3].body.size(), 1u + 10 * 26);
}

TEST_F(OmfFormats, ProbesAcceptAModuleHeaderFirst) {
    const std::string header = frame(0x02, cat({name("M"), {0xFF, 0}}));
    const std::string info = frame(0x70, cat({{0xFF}, name("cc")}));
    const std::string content = frame(0x06, {0, 0, 0, 1});
    std::string bad_sum = header;
    bad_sum.back() = static_cast<char>(bad_sum.back() + 1);
    struct Case {
        std::string file;
        bool plain, extended;
    } cases[] = {
        {header + content, true, true},
        {info + header, false, true},
        {info + content, false, false},
        {content + header, false, false},
        {info, false, false},
        {bad_sum, false, false},
        {header.substr(0, 5), false, false},
        {"", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(omf51_probe(file_input(c.file)), c.plain) << types_of(records(c.file));
        EXPECT_EQ(eomf51_probe(file_input(c.file)), c.extended);
    }
    EXPECT_TRUE(messages().empty());
    // The extended row comes first, so it takes plain files too.
    EXPECT_EQ(format_probe(file_input(header + content)), 3);
}

TEST_F(OmfFormats, ReadingTakesContentScopesAndDebugItemsOnly) {
    const std::string file =
        frame(0x02, cat({name("M"), {0xFF, 0}})) +
        frame(0x12, cat({{1, 7, 0x42, 0x10, 0x00, 0}, name("early")})) +           // before any scope: file 0
        frame(0x08, {1, 2, 3}) + frame(0x16, cat({{0}, name("x")})) +              // passed over
        frame(0x10, cat({{0}, name("mod")})) +
        frame(0x12, cat({{2, 9, 0x00, 0x40, 0x00, 0}, name("CODE"),                // exists: no new segment
                         {7, 0x00, 0x00, 0x20, 0}, name("RSEG")})) +
        frame(0x12, cat({{0, 0, 0x05, 0x01, 0x00, 0}, name("n")})) +                // NUMBER: segment 0
        frame(0x12, cat({{3, 4, 0x34, 0x12, 0x2A, 0x00}})) +
        frame(0x12, cat({{9, 1, 2, 3, 4, 5}})) +                                   // unknown kind: passed over
        frame(0x10, cat({{3}, name("mod")})) +
        frame(0x12, cat({{1, 0, 0x44, 0x30, 0x00, 0}, name("late")})) +            // after the module end: file 0
        frame(0x06, {5, 0x00, 0x20, 0xAA, 0xBB});
    EXPECT_EQ(omf51_read(file_input(file)), 1);
    EXPECT_TRUE(messages().empty()) << captured_messages();
    EXPECT_EQ(symbol("early")->file, 0u);
    EXPECT_EQ(symbol("early")->flags, 0u);  // variable bit set
    EXPECT_EQ(segment_name(symbol("early")), "DATA");
    EXPECT_EQ(db_file_at(symbol("n")->file)->name, "mod");
    EXPECT_EQ(symbol("n")->segment, 0u);
    EXPECT_EQ(symbol("n")->flags, SYM_LOCAL | SYM_FUNCTION);
    EXPECT_EQ(symbol("late")->file, 0u);
    EXPECT_EQ(db().segments.size(), 6u);
    EXPECT_EQ(db().segments[5]->name, "RSEG");
    EXPECT_EQ(db().segments[5]->address, 0x2000u);
    EXPECT_EQ(db().segments[5]->space, 7u);
    ASSERT_EQ(db().lines.size(), 1u);
    EXPECT_EQ(db().lines[0]->line, 42u);
    EXPECT_EQ(db().lines[0]->start, 0x1234u);
    EXPECT_EQ(db().lines[0]->segment, 4u);
    ASSERT_EQ(db().blocks.size(), 1u);
    EXPECT_EQ(db().blocks[0].address, 0x2000u);
    EXPECT_EQ(db().blocks[0].bytes, (Bytes{0xAA, 0xBB}));
}

TEST_F(OmfFormats, DamagedAndLyingRecordsAreReportedAndNeverReadPast) {
    const std::string head = frame(0x02, cat({name("M"), {0xFF, 0}}));
    const std::string good = frame(0x06, {0, 0x00, 0x10, 1, 2});
    std::string bad_sum = good;
    bad_sum.back() = static_cast<char>(bad_sum.back() ^ 1);
    struct Case {
        const char *what;
        std::string file;
        int result;
        std::vector<unsigned> messages;
        size_t blocks;
    } cases[] = {
        {"checksum", head + good + bad_sum + good, 1, {1040}, 1},
        {"cut in the header", head + good + std::string("\x06\x05", 2), 1, {1041}, 1},
        {"cut in the body", head + good + good.substr(0, good.size() - 1), 1, {1041}, 1},
        {"unknown type", head + frame(0x44, {1}) + good, 0, {1042}, 0},
        {"extension record in the plain form", head + frame(0x22, {1}), 0, {1042}, 0},
        {"content without an offset", head + frame(0x06, {0, 1}) + good, 1, {3636}, 1},
        {"scope name past the end", head + frame(0x10, {0, 9, 'a'}) + good, 1, {3636}, 1},
        {"symbol name past the end", head + frame(0x12, {1, 0, 0, 0, 0, 0, 200, 'a'}) + good, 1, {3636}, 1},
        {"symbol entry cut", head + frame(0x12, {1, 0, 0, 0}) + good, 1, {3636}, 1},
        {"line entry cut", head + frame(0x12, {3, 0, 0, 0, 1}) + good, 1, {3636}, 1},
        {"empty debug item", head + frame(0x12, {}) + good, 1, {3636}, 1},
        {"length zero", head + std::string("\x12\x00\x00\xEE", 4), 1, {1040}, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        EXPECT_EQ(omf51_read(file_input(c.file)), c.result) << c.what;
        EXPECT_EQ(messages(), c.messages) << c.what;
        EXPECT_EQ(db().blocks.size(), c.blocks) << c.what;
    }
}

TEST_F(OmfFormats, PlainListing) {
    const std::string file =
        frame(0x02, cat({name("M"), {0x7E, 0}})) + frame(0x08, {1, 2, 3}) +
        frame(0x06, {2, 0x34, 0x12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) +
        frame(0x10, cat({{2}, name("f")})) + frame(0x10, cat({{7}, name("odd")})) +
        frame(0x12, cat({{1, 3, 0xF1, 0x10, 0x00, 0}, name("v"), {3, 0x22, 0x20, 0x00, 0}, name("b")})) +
        frame(0x12, cat({{2, 1, 0x3A, 0x00, 0x01, 0}, name("SEG")})) + frame(0x12, {3, 0, 0x10, 0x00, 7, 0}) +
        frame(0x12, cat({{5, 0x34, 0x12, 0, 2, 'a', 'b'}})) + frame(0x12, {1, 0, 0, 0, 0, 0, 9}) +
        frame(0x44, {'h', 'i'}) + frame(0x04, cat({name("M"), {0, 0, 0x0F, 0}})) + frame(0x02, {0}).substr(0, 4) +
        "\x02\x02";
    EXPECT_EQ(listed(omf51_list, file, 1),
              "OMF-51 file dump:\n\n"
              "@0000    Module header, len   5: Name: 'M'; TRN ID = 0x7E\n"
              "@0008            Fixup, len   4: \n"
              "@000F          Content, len  18: Seg id 2, offset = 0x1234, 14 bytes; "
              "00 01 02 03 04 05 06 07 08 09 0A 0B \n"
              "@0024        Scope Def, len   4: Procedure block; Name = 'f'\n"
              "@002B        Scope Def, len   6: UNKNOWN; Name = 'odd'\n"
              "@0034       Debug Item, len  16: Public symbols\n"
              "\t\tSEG 3, IND VAR BANK 2 XDATA offset 0x0010: v\n"
              "\t\tSEG 3, FUNC BANK 0 DATA offset 0x0020: b\n"
              "@0047       Debug Item, len  11: Segment symbols\n"
              "\t\tSEG 1, BANK 3 DATA offset 0x0100: SEG\n"
              "@0055       Debug Item, len   7: Line numbers\n"
              "\t\tSEG 0, offset 0x0010, line 7\n"
              "@005F       Debug Item, len   8: Unknown type\n"
              "offset 0x1234: ab\n"
              "@006A       Debug Item, len   8: Public symbols\n"
              "Bad length\n"
              "@0075    Unknown(0x44), len   3: \n"
              "\t0000: 68 69                                           hi\n"
              "@007B       Module END, len   7: Name: 'M'; REG MSK = 0x0F\n");
    EXPECT_EQ(messages(), std::vector<unsigned>{1040});
}

// ---- Extended form: the scope tree ------------------------------------------------

class EomfTree : public OmfFormats {
protected:
    void SetUp() override {
        OmfFormats::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // The types and variables of one module on the 8051 machine, with their symbols.
    void load_types() {
        const uint32_t data = db_add_segment("DATA", 0, 0x80, 0, 2);
        const uint32_t code = db_add_segment("CODE", 0, 0x1000, 0, 1);
        const uint32_t file = db_file_index("m.c");
        db_add_symbol("_g", 0x20, data, file, 0);
        db_add_symbol("_f", 0x100, code, file, SYM_FUNCTION);
        db_add_symbol("_p", 0x22, data, file, 0);
        db_add_symbol("_s", 0x24, data, file, 0);
        db_add_symbol("_s2", 0x26, data, file, 0);
        db_add_symbol("_b", 0x28, data, file, 0);
        db_add_symbol("_a", 0x30, data, file, 0);
        db_add_symbol("F9", 0x29, data, file, SYM_LOCAL);  // the static's own name
        db_add_symbol("_other", 0x40, data, file, 0);
        ASSERT_TRUE(debug8051("[p NOTREGPAR ]\n\"1 m.c\n"
                              "[s S1 pt 2 `uc 1 a 1 0 `uc 1 b 1 1 ]\n"
                              "[s S2 . 1 `uc 1 w 1 0 :3:2\n]\n"
                              "[v _g `i 1 e 2 0 ]\n"
                              "[v _f `(i 1 e 0 0 ]\n"
                              "[v _p `*Nc 1 e 1 0 ]\n"
                              "[v _s `S1 1 e 2 0 ]\n"
                              "[v _s2 `S1 1 e 2 0 ]\n"
                              "[v _b `S2 1 e 1 0 ]\n"
                              "[v _a `[3i 1 e 6 0 ]\n"
                              "[v _gone `i 1 e 2 0 ]\n"
                              "[v F9 `uc 1 s 1 st ]\n"));
        db_finish();
    }
};

TEST_F(EomfTree, TypedDebugItemsCarryTheirTypeDefinitions) {
    load_types();
    const std::string file = written(eomf51_write, "dir/out.abs");
    const auto recs = records(file);
    ASSERT_EQ(types_of(recs), "02 10 20 22 22 10 12 04 ");
    EXPECT_EQ(recs[0].body, cat({name("DIR/OUT"), {0xFF, 0}}));
    EXPECT_EQ(recs[2].body, cat({{0x23, 0x04, 0x00},                             // 20: int f()
                                 {0x28, 0x02, 0x01, 0x04, 0x01, 0, 0, 0, 0x02},  // 21: near char *
                                 {0x24, 0x00}, name("pt"),                       // 22: tag
                                 {0x20, 0x02, 0x00, 0x00, 0x00, 0x03}, name("a"),  // 23: members
                                 {0x01, 0x00, 0x03}, name("b"),
                                 {0x25, 0x02, 0x00, 0x23, 0x22},                 // 24: struct pt
                                 {0x26, 0x01, 0x03, 0x02},                       // 25: bit field
                                 {0x20, 0x01, 0x00, 0x00, 0x00, 0x25}, name("w"),  // 26: members
                                 {0x25, 0x01, 0x00, 0x26, 0x00},                 // 27: untagged struct
                                 {0x22, 0x01, 0x03, 0x00, 0x04}}));              // 28: int[3]
    EXPECT_EQ(recs[3].body, cat({{1},
                                 {0, 2, 0x20, 0x00, 0x04}, name("g"),
                                 {0, 0, 0x00, 0x01, 0x20}, name("f"),
                                 {0, 2, 0x22, 0x00, 0x21}, name("p"),
                                 {0, 2, 0x24, 0x00, 0x24}, name("s"),
                                 {0, 2, 0x26, 0x00, 0x24}, name("s2"),
                                 {0, 2, 0x28, 0x00, 0x27}, name("b"),
                                 {0, 2, 0x30, 0x00, 0x28}, name("a")}));
    // The static starts a record of its own; its type needs no definition.
    EXPECT_EQ(recs[4].body, cat({{0}, {0, 2, 0x29, 0x00, 0x03}, name("st")}));
    // Only the symbol that no scope entry wrote is repeated as a public symbol.
    EXPECT_EQ(recs[6].body, cat({{1}, {0, 0x42, 0x40, 0x00, 0}, name("other")}));
    EXPECT_TRUE(messages().empty()) << captured_messages();

    // Read back as the plain records are.
    db_reset();
    EXPECT_EQ(eomf51_read(file_input(file)), 1);
    EXPECT_EQ(symbol("s2")->value, 0x26u);
    EXPECT_EQ(symbol("st")->flags, SYM_LOCAL | SYM_FUNCTION);  // typed entries carry no variable bit
    EXPECT_EQ(segment_name(symbol("g")), "DATA");
    EXPECT_EQ(symbol("other")->flags, 0u);

    const std::string listing = listed(eomf51_list, file);
    for (const char *line : {"0x21 = Pointer to signed char size 1 DATA (2 1 4 1 0 0 0 )\n",
                             "0x23 = params (unsigned char a offs 0/0, unsigned char b offs 1/0)\n",
                             "0x24 = struct size 2 membs type(0x23) tag 0x22\n",
                             "\t\tSEG 0, FUNC DATA Typedef(24) offset 0x0026: s2\n"})
        EXPECT_NE(listing.find(line), std::string::npos) << line << listing;
}

TEST_F(EomfTree, ContentsGoBesideEachProcedureAndAreWrittenOnce) {
    const uint32_t code = db_add_segment("CODE", 0, 0x1000, 0, 1);
    db_add_symbol("_f1", 0x100, code, 0, SYM_FUNCTION);
    db_add_symbol("_f2", 0x140, code, 0, SYM_FUNCTION);
    const uint32_t file = db_file_index("m.c");
    const uint32_t starts[][2] = {{3, 0x100}, {4, 0x104}, {5, 0x110}, {8, 0x120}, {9, 0x140}, {12, 0x150}};
    for (auto [line, start] : starts) db_add_line(line, start, code, file, 2);
    Bytes image(0x200);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i);
    db_add_data(0, image.data(), 0x200, 0);
    ASSERT_TRUE(debug8051("[p NOTREGPAR ]\n\"1 m.c\n"
                          "[v _f1 `(v 1 e 0 0 ]\n{\n\"3\n\"5\n}\n"
                          "\"9\n[v _f2 `(v 1 e 0 0 ]\n{\n}\n"));
    db_finish();
    const auto recs = records(written(eomf51_write));
    // Per procedure: its scopes, the contents that its lines cover, its line numbers.
    std::vector<std::pair<uint32_t, size_t>> contents;
    std::vector<size_t> line_counts;
    for (const Rec &r : recs) {
        if (r.type == 0x06) contents.emplace_back(r.body[1] | r.body[2] << 8, r.body.size() - 3);
        if (r.type == 0x12 && r.body[0] == 3) line_counts.push_back((r.body.size() - 1) / 5);
        if (r.type == 0x06) {
            EXPECT_EQ(Bytes(r.body.begin() + 3, r.body.end()),
                      Bytes(image.begin() + (r.body[1] | r.body[2] << 8),
                            image.begin() + (r.body[1] | r.body[2] << 8) + (r.body.size() - 3)));
        }
    }
    EXPECT_EQ(contents, (std::vector<std::pair<uint32_t, size_t>>{
                            {0x100, 0x20}, {0x120, 0x30}, {0x000, 0x100}, {0x150, 0xB0}}));
    EXPECT_EQ(line_counts, (std::vector<size_t>{3, 1}));  // lines 1-5 and 9
    EXPECT_EQ(types_of(recs), "02 10 20 22 10 10 06 12 10 10 10 10 06 12 10 10 10 06 06 04 ");
}

TEST_F(EomfTree, TypeNumbersPastTheLastStartANewRecord) {
    // Each variable needs 40 array definitions of its own: the sixth would
    // number past FF and so begins a new debug item with a new definition record.
    std::string text = "[p NOTREGPAR ]\n\"1 m.c\n";
    const uint32_t data = db_add_segment("DATA", 0, 0x80, 0, 2);
    for (int v = 0; v < 7; ++v) {
        std::string type = "i";
        for (int d = 0; d < 40; ++d) type = "[" + std::to_string(v * 40 + d + 2) + type;
        text += fmt("[v _v%d `%s 1 e 2 0 ]\n", v, type);
        db_add_symbol(fmt("_v%d", v), static_cast<uint32_t>(v), data, 0, 0);
    }
    ASSERT_TRUE(debug8051(text));
    db_finish();
    const auto recs = records(written(eomf51_write));
    ASSERT_EQ(types_of(recs), "02 10 20 22 20 22 10 04 ");
    EXPECT_EQ(recs[2].body.size(), 5 * 40 * 5u);
    EXPECT_EQ(recs[3].body.size(), 1 + 5 * 8u);
    EXPECT_EQ(recs[3].body[1 + 4 * 8 + 4], 0x20 + 5 * 40 - 1);  // type index of the fifth variable: E7
    EXPECT_EQ(recs[4].body.size(), 2 * 40 * 5u);
    EXPECT_EQ(recs[5].body[5], 0x20 + 39);  // the sixth, numbered afresh from 20
}

TEST_F(EomfTree, LongMemberNamesAreCutAndStartANewMemberList) {
    const uint32_t data = db_add_segment("DATA", 0, 0x80, 0, 2);
    db_add_symbol("_w", 0x30, data, 0, 0);
    const std::string a(250, 'a'), b(250, 'b');
    ASSERT_TRUE(debug8051("[p NOTREGPAR ]\n\"1 m.c\n[s S1 . 2 `uc 1 " + a + " 1 0 `uc 1 " + b + " 1 1 ]\n"
                          "[v _w `S1 1 e 2 0 ]\n"));
    db_finish();
    const auto recs = records(written(eomf51_write));
    ASSERT_EQ(types_of(recs), "02 10 20 22 10 04 ");
    EXPECT_EQ(recs[2].body, cat({{0x20, 0x01, 0x00, 0x00, 0x00, 0x03}, name(a.substr(0, 200)),
                                 {0x20, 0x01, 0x00, 0x01, 0x00, 0x03}, name(b.substr(0, 200)),
                                 {0x25, 0x02, 0x00, 0x20, 0x00}}));
    EXPECT_EQ(recs[3].body, cat({{1}, {0, 2, 0x30, 0x00, 0x21}, name("w")}));
}

TEST_F(OmfFormats, ExtendedFlatFormKeepsSymbolCaseAndWritesNoKeilRecords) {
    const uint32_t f = db_file_index("dir.x/Main.c");
    db_add_symbol("_Foo", 0x10, 0, f, 0);
    db_add_symbol("__bar", 0x11, 0, f, SYM_LOCAL);
    db_add_symbol(std::string(300, 'q'), 0x12, 0, f, 0);
    db_finish();
    const auto recs = records(written(eomf51_write));
    ASSERT_EQ(types_of(recs), "02 10 12 12 10 04 ");
    EXPECT_EQ(recs[0].body, cat({name("DIR.X/MAIN"), {0xFF, 0}}));
    EXPECT_EQ(recs[2].body, cat({{1, 0, 0x45, 0x10, 0, 0}, name("Foo"), {0, 0x45, 0x12, 0, 0}, name(std::string(255, 'q'))}));
    EXPECT_EQ(recs[3].body, cat({{0, 0, 0x45, 0x11, 0, 0}, name("_bar")}));
}

TEST_F(EomfTree, ExtensionRecordListings) {
    const std::string file =
        frame(0x70, cat({{1, 0, 0, 0, 0, 0}, name("a.c"), {2, 4, 0x80, 0x51, 0x01, 0x00}, name("b\x01.h"), {7},
                         {0xFF}, name("cc -x"), {2, 0, 0, 0}})) +
        frame(0x02, cat({name("M"), {0xFF, 0}})) + frame(0x24, cat({{1, 0, 0}, name("m.c")})) +
        frame(0x20, cat({{0x22, 0x01, 0x0A, 0x00, 0x04}, {0x23, 0x0B, 0x00}, {0x23, 0x02, 0x03}, {0x24, 0x05}, name("t"),
                         {0x25, 0x08, 0x01, 0x20, 0x00}, {0x26, 0x01, 0x03, 0x02},
                         {0x28, 0x02, 0x01, 0x09, 0x01, 0, 0, 0, 0x21}, {0x99},
                         {0x20, 0x02, 0x04, 0x00, 0x00, 0x03}, name("x"), {0x01, 0x00, 0x33}, name("y")})) +
        frame(0x20, {0x22, 0x01}) +
        frame(0x22, cat({{0}, {0, 0x00, 0x10, 0x00, 0x00}, name("t0"), {0, 0x00, 0x11, 0x00, 0x11}, name("t1"),
                         {0, 0x00, 0x12, 0x00, 0x40}, name("t2")}));
    EXPECT_EQ(listed(eomf51_list, file),
              "Extended OMF-51 file dump:\n\n"
              "@0000        Keil info, len  34: \n"
              "\t\tFile: source, Time = Thu Jan  1 00:00:00 1970; Name = 'a.c'\n"
              "\t\tFile: header (4), Time = Fri Jan  2 00:00:00 1970; Name = 'b.h'\n"
              "\t\tUnknown key 0x07\n"
              "\t\tCommand line: 'cc -x'\n"
              "\t\tBad length\n"
              "@0025    Module header, len   5: Name: 'M'; TRN ID = 0xFF\n"
              "@002D Source file name, len   8: Flags: 1 Name: 'm.c'\n"
              "@0038     Keil typedef, len  48: \n"
              "                           0x20 = Array[10] of signed int\n"
              "                           0x21 = Function returning void no parms\n"
              "                           0x22 = Function returning signed char parms 0x3\n"
              "                           0x23 = tag(5) t\n"
              "                           0x24 = struct size 8(1) membs type(0x20) tag 0x0\n"
              "                           0x25 = bitfield(2@3)\n"
              "                           0x26 = Pointer to type(0x21) size 1 class(9) (2 1 9 1 0 0 0 )\n"
              "                           0x27 = Unknown key 0x99\n"
              "                           0x28 = 4 params (unsigned char x offs 0/0, type(0x33) y offs 1/0)\n"
              "@006B     Keil typedef, len   3: \n"
              "                           0x20 = Bad length\n"
              "@0071  Keil Debug Item, len  26: Local symbols\n"
              "\t\tSEG 0, FUNC CODE typeless offset 0x0010: t0\n"
              "\t\tSEG 0, FUNC CODE Unknown(11) offset 0x0011: t1\n"
              "\t\tSEG 0, FUNC CODE Typedef(40) offset 0x0012: t2\n");
    EXPECT_TRUE(messages().empty()) << captured_messages();
}

// ---- P&E map files -------------------------------------------------------------

using PeMapFiles = ConverterTest;

TEST_F(PeMapFiles, WrittenRecordsMergeLinesAndSymbolsAndReadBack) {
    const uint32_t a = db_file_index("a.c");
    db_file_index("none.c");  // no symbols or lines: not listed
    const uint32_t b = db_file_index("b.c");
    db_add_symbol("shared", 0x100, 0, a, 0);
    db_add_line(7, 0x100, 0, a, 2);     // same file, segment and address: one record
    db_add_line(8, 0x104, 0, a, 2);     // a line alone: empty name
    db_add_symbol("alone", 0x200, 0, b, 0);  // a symbol alone: file 0, line 0
    db_add_line(3, 0x12345678, 0, b, 2);
    db_finish();
    std::string out;
    EXPECT_EQ(pe_write(out, "x.pe"), 1);
    std::string expected("P&E Microcomputer Map File\x1A", 27);
    expected += std::string("\x00\x04\x02" "A.C\0B.C\0", 11);
    expected += std::string("\x00\x01\x00\x00\x01\x00\x07SHARED\0", 14);
    expected += std::string("\x04\x01\x00\x00\x01\x00\x08\0", 8);
    expected += std::string("\x00\x02\x00\x00\x00\x00\x00" "ALONE\0", 13);
    expected += std::string("\x78\x56\x34\x12\x02\x00\x03\0", 8);
    EXPECT_EQ(out, expected);

    db_reset();
    EXPECT_TRUE(pe_probe(input(out)));
    EXPECT_EQ(pe_read(input(out)), 1);
    EXPECT_TRUE(messages().empty()) << captured_messages();
    ASSERT_EQ(db().files.size(), 2u);
    ASSERT_EQ(db().symbols.size(), 2u);
    EXPECT_EQ(db_symbol("SHARED")->file, 1u);
    EXPECT_EQ(db_symbol("ALONE")->file, 0u);
    EXPECT_EQ(db_symbol("ALONE")->flags, 0u);
    ASSERT_EQ(db().lines.size(), 3u);
    EXPECT_EQ(db().lines[2]->file, 2u);
    EXPECT_EQ(db().lines[2]->start, 0x12345678u);
    EXPECT_EQ(db().lines[2]->flags, 2u);
}

TEST_F(PeMapFiles, FileNumbersMapToTheDatabaseAndCutFilesStopTheReading) {
    std::string head("P&E Microcomputer Map File\x1A", 27);
    // Read after another input's file: the map's file 1 is the database's file 2.
    db_file_index("other.c");
    std::string file = head + std::string("\x00\x03\x01" "m.c\0", 7) +
                       std::string("\x10\x00\x00\x00\x01\x00\x05\0", 8) +   // line of file 1
                       std::string("\x20\x00\x00\x00\x09\x00\x00" "x\0", 9) +  // file 9 is none
                       std::string("\x30\x00\x00\x00\x00\x00\x00\0", 8);   // adds nothing
    EXPECT_EQ(pe_read(input(file)), 1);
    EXPECT_TRUE(messages().empty()) << captured_messages();
    ASSERT_EQ(db().lines.size(), 1u);
    EXPECT_EQ(db().lines[0]->file, 2u);
    EXPECT_EQ(db_symbol("x")->file, 0u);
    EXPECT_EQ(db().symbols.size(), 1u);

    for (size_t cut : {size_t{27}, size_t{29}, size_t{31}, file.size() - 1, file.size() - 12}) {
        SetUp();
        EXPECT_EQ(pe_read(input(file.substr(0, cut))), 1) << cut;
        EXPECT_EQ(messages(), std::vector<unsigned>{3637}) << cut;
    }
}

// ---- TI-TXT ------------------------------------------------------------------------

using TiTxtFiles = ConverterTest;

TEST_F(TiTxtFiles, WrittenBlocksAndTheirIndependentReading) {
    Bytes twenty(20), three{0xA, 0xB, 0xC};
    for (size_t i = 0; i < twenty.size(); ++i) twenty[i] = static_cast<uint8_t>(0xE0 + i);
    db_add_data(0x8000, twenty.data(), 20, 0);
    db_add_data(0x10000, three.data(), 3, 0);
    std::string out;
    EXPECT_EQ(titxt_write(out, "x.txt"), 1);
    EXPECT_EQ(out,
              "@8000\n"
              "E0 E1 E2 E3 E4 E5 E6 E7 E8 E9 EA EB EC ED EE EF \n"
              "F0 F1 F2 F3 \n"
              "@10000\n"
              "0A 0B 0C \n"
              "q\n\n");
    EXPECT_TRUE(titxt_probe(input(out)));
    if (qeltest::have_srec_cat()) {
        qeltest::write_file(dir_ / "x.txt", out);
        qeltest::ByteMap expected;
        for (size_t i = 0; i < twenty.size(); ++i) expected[0x8000 + static_cast<uint32_t>(i)] = twenty[i];
        for (size_t i = 0; i < three.size(); ++i) expected[0x10000 + static_cast<uint32_t>(i)] = three[i];
        EXPECT_EQ(qeltest::srec_cat_readback(dir_ / "x.txt", "-ti-txt", expected), "");
    }
    db_reset();
    out.clear();
    titxt_write(out, "x.txt");
    EXPECT_EQ(out, "q\n\n");
}

TEST_F(TiTxtFiles, ProbeLooksAtTheFirstLine) {
    struct Case {
        const char *text;
        bool accepted;
    } cases[] = {
        {"@F000\n", true}, {"@F00\n", false}, {"q\n", true}, {"q \n", false}, {"0A 1B\n", true},
        {"0A 1B \n", false}, {"0A1B\n", false}, {"\n", false}, {"", false}, {"0A 1B\r\n", true},
    };
    for (const Case &c : cases) EXPECT_EQ(titxt_probe(input(c.text)), c.accepted) << c.text;
}

TEST_F(TiTxtFiles, Listing) {
    const std::string text = "@1FF0\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10\nAB CD x1\n"
                             "garbage\n@10000\nEE\nq\n11\n";
    const std::string listing = printed(titxt_list, input(text), 0);
    EXPECT_EQ(listing,
              "TI-.txt file dump:\n\n"
              " 1FF0 :  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
              " 2000 :  AB CD\n"
              " 10000 :  EE\n");
}

// ---- The rows on dravin's command line -------------------------------------------

class NewRowsProgram : public ::testing::Test {
protected:
    qeltest::RunResult dravin(const std::vector<std::string> &args) {
        qeltest::RunOptions o;
        o.cwd = dir_.path();
        o.timeout_seconds = 60;
        o.env_set = {{"TZ", "UTC"}};
        std::vector<std::string> all{"--edf=" + (qeltest::stage_bin().parent_path() / "dat" / "en_msgs.txt").string()};
        all.insert(all.end(), args.begin(), args.end());
        return qeltest::run_program(qeltest::stage_program("dravin"), all, o);
    }
    qeltest::ScratchDir dir_;
};

TEST_F(NewRowsProgram, WrittenByKeyProbedAndReadBack) {
    for (const char *ext : {".hex", ".sym", ".sdb"})
        qeltest::write_file(dir_ / (std::string("main") + ext),
                            qeltest::read_file(fs::path(QEL_TEST_DATA) / "qel14" / (std::string("main") + ext)));
    qeltest::RunResult w = dravin({"-PQL14D84,14D8,QEL14", "-NCONST,CODE,STRCODE,ENTRY,STRING", "main.hex", "main.sym",
                                   "-oomf", "-oeo", "-ope", "-oti"});
    ASSERT_EQ(w.status, 0) << w.err;
    for (const char *name : {"main.omf", "main.abs", "main.pe", "main.txt"})
        EXPECT_TRUE(fs::exists(dir_ / name)) << name;

    // Each written file is recognised as its own row (the plain module by the
    // extended row, which comes first), and the readable ones are read.
    struct Case {
        const char *file, *confirmed;
    } cases[] = {{"main.omf", "Extended OMF-51"}, {"main.abs", "Extended OMF-51"}, {"main.pe", "P&E"},
                 {"main.txt", "TI-.TXT"}};
    for (const Case &c : cases) {
        qeltest::RunResult r = dravin({"-v", c.file, "-ozarvo", "back.sym"});
        EXPECT_EQ(r.status, 0) << c.file << r.err;
        EXPECT_NE(r.err.find(std::string("Confirmed as ") + c.confirmed), std::string::npos) << c.file << r.err;
    }
    qeltest::RunResult back = dravin({"main.abs", "-ozarvo", "back.sym"});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_NE(qeltest::read_file(dir_ / "back.sym").find("count 20"), std::string::npos)
        << qeltest::read_file(dir_ / "back.sym");

    qeltest::RunResult pe = dravin({"-d", "main.pe"});  // a P&E map file has no listing
    EXPECT_EQ(pe.status, 1);
    EXPECT_EQ(qeltest::message_numbers(pe.err), std::vector<unsigned>{634});

    std::string damaged = qeltest::read_file(dir_ / "main.omf");
    damaged[20] = static_cast<char>(damaged[20] ^ 0x55);
    qeltest::write_file(dir_ / "bad.omf", damaged);
    qeltest::RunResult bad = dravin({"-iomf51", "bad.omf", "-ozarvo", "bad.sym"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(qeltest::message_numbers(bad.err), std::vector<unsigned>{1040});
}

}  // namespace

}  // namespace omf51_test
