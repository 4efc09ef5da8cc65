// The Holtek DBG and TSK files and the UBROF listing: files written from a
// small database and debug file compared field by field, their listings,
// damaged and lying inputs.
#include <map>

#include "convtest.h"
#include "holtek.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One DBG record: type, length (body + 1) low byte first, body, and the byte
// that brings the sum of them all to 0 modulo 256.
Bytes rec(uint8_t type, const Bytes &body) {
    Bytes r{type, static_cast<uint8_t>((body.size() + 1) & 0xFF), static_cast<uint8_t>((body.size() + 1) >> 8)};
    r.insert(r.end(), body.begin(), body.end());
    unsigned sum = 0;
    for (uint8_t c : r) sum += c;
    r.push_back(static_cast<uint8_t>(-sum & 0xFF));
    return r;
}

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes bytes_of(const std::string &s) { return Bytes(s.begin(), s.end()); }

// A line of the shared hex listing: address, the bytes padded to 16, the characters.
std::string hex_line(const std::string &address, const std::string &hex, const std::string &chars) {
    return address + ": " + hex + std::string(16 * 3 - hex.size(), ' ') + chars + "\n";
}

const Bytes kHead = {0x4A, 0x03, 0x00, 0x01, 0x00, 0xB2, 0xCB, 0x55, 0x55, 0x00};
const Bytes kEnd = {0xCA, 0x01, 0x00, 0x35};

class HoltekFormats : public ConverterTest {
protected:
    // A symbol file's symbols, the lines of main.c and a debug file of the
    // Holtek machine: two globals, a function with two autos, the second one
    // after a change to an include file.
    void load() {
        db_add_segment("CODE", 0, 0x1000, 0, 1);
        db_add_segment("RAM", 0x40, 0x80, 0x40, 2);
        const uint32_t sym = db_file_index("l.sym");
        const uint32_t src = db_file_index("main.c");
        db_add_symbol("_count", 0x40, 2, sym, 0);
        db_add_symbol("_main", 0x10, 1, sym, 0);
        db_add_symbol("??_main", 0x50, 2, sym, SYM_LOCAL);
        db_add_symbol("_extra", 0x20, 1, sym, 0);
        db_add_line(7, 0x14, 1, src, 2);
        db_add_line(3, 0x10, 1, src, 2);
        db_add_line(5, 0x12, 1, src, 2);
        qeltest::write_file(dir_ / "m.sdb",
                            "[p HOLTEK ]\n"
                            "\"1 main.c\n"
                            "[v _count `ui 1 e 2 0 ]\n"
                            "[v _main `(v 1 e 0 0 ]\n"
                            "\"3\n"
                            "{\n"
                            "\"4\n"
                            "[v _i `uc 1 a 1 2 ]\n"
                            "\"5 inc.h\n"
                            "[v _j `ui 1 a 2 3 ]\n"
                            "\"7\n"
                            "}\n");
        ASSERT_TRUE(sdb_read((dir_ / "m.obj").string()));
        db_finish();
    }
    static std::string written() {
        std::string out;
        EXPECT_EQ(htk_write(out, "m.dbg"), 1);
        return out;
    }
};

TEST_F(HoltekFormats, DbgFileFieldByField) {
    load();
    const std::string out = written();
    EXPECT_TRUE(messages().empty()) << captured_messages();
    const Bytes want = cat({
        kHead,
        // File numbers: main.c (its lines), then inc.h (named by the debug file); l.sym none.
        rec(0x70, cat({{6}, text("main.c"), {5}, text("inc.h")})),
        // count: file 1, DATA (its segment is RAM's space), word.
        rec(0x78, cat({{1, 0, 5}, text("count"), {0x40, 0x00, 5}})),
        // main keeps its '_' as a function: CODE, far label.
        rec(0x78, cat({{1, 1, 5}, text("_main"), {0x10, 0x00, 1}})),
        // The autos: the function's auto area plus their offsets; j in inc.h.
        rec(0x78, cat({{1, 0, 1}, text("i"), {0x52, 0x00, 4}})),
        rec(0x78, cat({{2, 0, 1}, text("j"), {0x53, 0x00, 5}})),
        // The database's symbols not written yet, file 0 for the symbol file.
        rec(0x78, cat({{0, 1, 6}, text("_extra"), {0x20, 0x00, 1}})),
        // Lines of main.c by line number; they get numbers 1 to 3.
        rec(0x74, {1, 1, 3, 0, 0x10, 0, 5, 0, 0x12, 0, 7, 0, 0x14, 0}),
        // Block 1: the module (no current file: references 1), pair for count.
        rec(0xC2, {1, 0, 1, 0, 1, 1, 1, 1}),
        // Block 2, the function, lines 3 to 7 of main.c: start entry 1, end entry 3 - 1.
        rec(0xC2, {2, 0, 1, 0, 1, 2, 3, 3}),
        // After the change to inc.h (no lines) the block goes on in a new record.
        rec(0xC2, {2, 0, 1, 0, 1, 1, 4, 4}),
        kEnd,
    });
    EXPECT_EQ(bytes_of(out), want);
    EXPECT_TRUE(htk_probe(input(bytes_of(out))));
    EXPECT_EQ(htk_read(input(bytes_of(out))), 1);
    EXPECT_TRUE(messages().empty()) << captured_messages();
}

TEST_F(HoltekFormats, DbgWithoutScopesOrFilesIsHeaderAndEnd) {
    db_finish();
    EXPECT_EQ(bytes_of(written()), cat({kHead, kEnd}));
}

TEST_F(HoltekFormats, DbgModuleWithoutEntriesIsBlockOne) {
    qeltest::write_file(dir_ / "m.sdb", "[p HOLTEK ]\n");
    ASSERT_TRUE(sdb_read((dir_ / "m.obj").string()));
    db_finish();
    EXPECT_EQ(bytes_of(written()), cat({kHead, rec(0xC2, {1, 0, 1, 0, 1, 1}), kEnd}));
}

TEST_F(HoltekFormats, DbgLinesFillSeveralRecords) {
    const uint32_t f = db_file_index("big.c");
    for (uint32_t n = 1; n <= 300; ++n) db_add_line(n, 2 * n, 0, f, 2);
    db_finish();
    const std::string out = written();
    std::vector<htk::Record> lines;
    size_t pos = 0;
    htk::Record r;
    while (htk::read_record(Bytes(out.begin(), out.end()), pos, r, true) == htk::ReadStatus::ok)
        if (r.type == 0x74) lines.push_back(r);
    ASSERT_EQ(lines.size(), 2u);
    // Each record begins with the file number and the section; 255 entries fill the first.
    EXPECT_EQ(lines[0].body.size(), 2u + 4 * 255);
    EXPECT_EQ(lines[1].body.size(), 2u + 4 * 45);
    for (const htk::Record &l : lines) EXPECT_EQ(Bytes(l.body.begin(), l.body.begin() + 2), (Bytes{1, 1}));
    EXPECT_EQ(Bytes(lines[1].body.begin() + 2, lines[1].body.begin() + 6), (Bytes{0, 1, 0, 2}));  // line 256
}

TEST_F(HoltekFormats, DbgLongNamesAreCutAndRecordsNeverOverflow) {
    const uint32_t f = db_file_index("l.sym");
    for (int k = 0; k < 10; ++k) db_add_symbol(std::string(300, static_cast<char>('a' + k)), k, 0, f, 0);
    db_finish();
    const std::string out = written();
    size_t pos = 0, names = 0;
    htk::Record r;
    const Bytes b(out.begin(), out.end());
    while (htk::read_record(b, pos, r, true) == htk::ReadStatus::ok) {
        EXPECT_LE(r.body.size(), 1024u);
        if (r.type != 0x78) continue;
        EXPECT_EQ(Bytes(r.body.begin(), r.body.begin() + 2), (Bytes{0, 1}));  // file 0, CODE
        for (size_t at = 2; at < r.body.size(); at += 1 + 255 + 3, ++names) {
            ASSERT_EQ(r.body[at], 255u);
            EXPECT_EQ(r.body[at + 1 + 255 + 2], 1u);  // far label
        }
    }
    EXPECT_EQ(names, 10u);
    EXPECT_EQ(pos, out.size());
}

TEST_F(HoltekFormats, DbgCompactNumbers) {
    for (uint32_t v : {0u, 0x7Fu, 0x80u, 0x1234u, 0x7FFFu}) {
        std::string s;
        htk::put_compact(s, v);
        EXPECT_EQ(s.size(), v <= 0x7F ? 1u : 2u) << v;
        if (v > 0x7F) {
            EXPECT_EQ(uint8_t(s[0]), (v >> 8) | 0x80) << v;
        }
        Bytes b(s.begin(), s.end());
        size_t pos = 0;
        uint32_t back = 0;
        EXPECT_TRUE(htk::get_compact(b, pos, back));
        EXPECT_EQ(back, v);
    }
    Bytes cut{0x81};
    size_t pos = 0;
    uint32_t v = 0;
    EXPECT_FALSE(htk::get_compact(cut, pos, v));
}

TEST_F(HoltekFormats, DbgListing) {
    load();
    const std::string out = written();
    const std::string listing = printed(htk_list, input(bytes_of(out)), 0);
    EXPECT_EQ(listing,
              "Holtek DBG file dump:\n\n"
              "@0000     Debug header, len   2: Header: \n"
              "@0006       File names, len  13: \nFile: 'main.c'\nFile: 'inc.h'\n"
              "@001B      Symbol info, len  11: File index = 1, Section = DATA\n"
              "\t\t           count = 0040, type = word\n"
              "@002A      Symbol info, len  11: File index = 1, Section = CODE\n"
              "\t\t           _main = 0010, type = far label\n"
              "@0039      Symbol info, len   7: File index = 1, Section = DATA\n"
              "\t\t               i = 0052, type = byte\n"
              "@0044      Symbol info, len   7: File index = 2, Section = DATA\n"
              "\t\t               j = 0053, type = word\n"
              "@004F      Symbol info, len  12: File index = 0, Section = CODE\n"
              "\t\t          _extra = 0020, type = far label\n"
              "@005F Line number info, len  14: File = main.c, Section = CODE\n"
              "\tLine    3 =  = 0010\n\tLine    5 =  = 0012\n\tLine    7 =  = 0014\n"
              "@0071     C scope info, len   8: Block ID = 1, Parent ID = 1, Line range = main.c:3-3\n"
              "           count (1)           count(1)\n"
              "@007D     C scope info, len   8: Block ID = 2, Parent ID = 1, Line range = main.c:3-5\n"
              "               i (3)               i(3)\n"
              "@0089     C scope info, len   8: Block ID = 2, Parent ID = 1, Line range = main.c:3-3\n"
              "               j (4)               j(4)\n"
              "@0095         File end, len   0: ");
    EXPECT_TRUE(messages().empty()) << captured_messages();
}

TEST_F(HoltekFormats, DbgDamagedRecords) {
    const Bytes good = cat({kHead, kEnd});
    Bytes bad_sum = good;
    bad_sum[5] ^= 1;
    const Bytes unknown = cat({rec(0x4A, {1, 0}), rec(0x33, {9, 9}), kEnd});
    struct Case {
        const char *what;
        Bytes file;
        bool probe;
        int read;
        std::vector<unsigned> read_messages;
    } cases[] = {
        {"whole", good, true, 1, {}},
        {"checksum", bad_sum, false, 1, {1040}},
        {"cut in the body", Bytes(good.begin(), good.begin() + 4), false, 1, {1041}},
        {"cut in the prefix", Bytes(good.begin(), good.begin() + 8), true, 1, {1041}},
        {"length past the end", {0x4A, 0xFF, 0xFF, 0x01}, false, 1, {1041}},
        {"length 0", {0x4A, 0x00, 0x00}, false, 1, {1041}},
        {"unknown type", unknown, true, 0, {1042}},
        {"not a header first", rec(0x70, {1, 'a'}), false, 1, {}},
    };
    for (const Case &c : cases) {
        captured_messages().clear();
        EXPECT_EQ(htk_probe(input(c.file)), c.probe) << c.what;
        EXPECT_TRUE(messages().empty()) << c.what;
        EXPECT_EQ(htk_read(input(c.file)), c.read) << c.what;
        EXPECT_EQ(messages(), c.read_messages) << c.what;
    }
    // The listing goes on past a type it does not know and names it.
    captured_messages().clear();
    EXPECT_EQ(printed(htk_list, input(unknown), 0),
              "Holtek DBG file dump:\n\n"
              "@0000     Debug header, len   2: Header: \n"
              "@0006    Unknown(0x33), len   2: \n"
              "@000C         File end, len   0: ");
    // Lying lengths inside bodies are reported and the listing goes on.
    const Bytes lying = cat({rec(0x70, {9, 'a'}), rec(0x78, {1, 0, 4, 'a'}), rec(0x74, {1, 1, 3}),
                             rec(0xC2, {1, 0}), rec(0xC2, {1, 0, 1, 0, 0x81}), kEnd});
    EXPECT_EQ(printed(htk_list, input(lying), 2),
              "Holtek DBG file dump:\n\n"
              + hex_line("0000", "09 61", ".a") +
              "@0000       File names, len   2: \nError in record length\n"
              + hex_line("0000", "01 00 04 61", "...a") +
              "@0006      Symbol info, len   4: File index = 1, Section = DATA\nRecord length error\n"
              + hex_line("0000", "01 01 03", "...") +
              "@000E Line number info, len   3: File = 1, Section = CODE\nRecord length error\n"
              + hex_line("0000", "01 00", "..") +
              "@0015     C scope info, len   2: Record length error\n"
              + hex_line("0000", "01 00 01 00 81", ".....") +
              "@001B     C scope info, len   5: Record length error\n"
              "@0024         File end, len   0: ");
    EXPECT_TRUE(messages().empty()) << captured_messages();
}

// ---- TSK ---------------------------------------------------------------------

Bytes tsk(uint32_t start, uint32_t length, const Bytes &image) {
    Bytes b = cat({text("HL"), {'V', '1', '.', '0', '0', 0}, {static_cast<uint8_t>(start), static_cast<uint8_t>(start >> 8), 0, 0},
                   {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length >> 16),
                    static_cast<uint8_t>(length >> 24)}});
    Bytes mcu = text("HT46R24");
    mcu.resize(16, 0);
    b.insert(b.end(), mcu.begin(), mcu.end());
    if (start > 32) b.resize(start, 0);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

TEST_F(HoltekFormats, TskImageInPiecesOf256) {
    Bytes image(600);
    for (size_t k = 0; k < image.size(); ++k) image[k] = static_cast<uint8_t>(k * 7);
    const InputFile in = input(tsk(32, 600, image), "p.tsk");
    EXPECT_TRUE(tsk_probe(in));
    EXPECT_EQ(tsk_read(in), 1);
    ASSERT_EQ(db().blocks.size(), 3u);
    const uint32_t at[] = {0, 256, 512}, len[] = {256, 256, 88};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(db().blocks[k].address, at[k]);
        EXPECT_EQ(db().blocks[k].length(), len[k]);
        EXPECT_EQ(db().blocks[k].segment, 0u);
        EXPECT_EQ(db().blocks[k].bytes, Bytes(image.begin() + at[k], image.begin() + at[k] + len[k]));
    }
    EXPECT_EQ(printed(tsk_list, in, 0), "Holtek TSK file dump:\n\nversion = V1.00; data start = 0x20; length = 0x258\n"
                                        "MCU = HT46R24\n");
    EXPECT_TRUE(messages().empty()) << captured_messages();
}

TEST_F(HoltekFormats, TskDamagedOrOdd) {
    struct Case {
        const char *what;
        Bytes file;
        bool probe;
        int read;
        size_t blocks;
        std::vector<unsigned> read_messages;
        bool list;
    } cases[] = {
        {"empty image", tsk(32, 0, {}), true, 1, 0, {}, true},
        {"data start 0x120", tsk(0x120, 4, {1, 2, 3, 4}), false, 0, 0, {3643}, false},
        {"data start 8", tsk(8, 0, {}), false, 0, 0, {3643}, false},
        {"header cut", Bytes(12, 'H'), false, 0, 0, {3643}, false},
        {"image cut short", tsk(32, 600, Bytes(300, 5)), true, 0, 1, {3644}, true},
        {"length near 4 GiB", tsk(32, 0xFFFFFFFF, Bytes(10, 5)), true, 0, 0, {3644}, true},
    };
    for (const Case &c : cases) {
        SetUp();
        EXPECT_EQ(tsk_probe(input(c.file)), c.probe) << c.what;
        EXPECT_EQ(tsk_read(input(c.file)), c.read) << c.what;
        EXPECT_EQ(db().blocks.size(), c.blocks) << c.what;
        EXPECT_EQ(messages(), c.read_messages) << c.what;
        bool listed = false;
        printed(tsk_list, input(c.file), 0, &listed);
        EXPECT_EQ(listed, c.list) << c.what;
    }
}

// ---- UBROF -------------------------------------------------------------------

// The record check, written out bit by bit: feedback from bit 15 and the data
// bit, polynomial 0x8005.
uint16_t check_of(const Bytes &b) {
    uint16_t v = 0;
    for (uint8_t c : b)
        for (int bit = 0; bit < 8; ++bit) {
            const unsigned fb = ((v >> 15) ^ (c >> bit)) & 1;
            v = static_cast<uint16_t>(v << 1);
            if (fb) v = static_cast<uint16_t>(v ^ 0x8005);
        }
    return v;
}

// Appends a check record over everything since `from`.
void add_check(Bytes &b, size_t from) {
    b.push_back(0x3F);
    const uint16_t v = check_of(Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.end()));
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

Bytes counted(const std::string &s) { return cat({{static_cast<uint8_t>(s.size())}, text(s)}); }

// Header, program, segment, version, translator, origin, two data records, a
// check, a symbol, a statement, a debug record, aux, C0, and the end.
Bytes ubrof_file(std::vector<size_t> *checks = nullptr) {
    Bytes b = cat({{0xA5, 5, 4, 3, 2, 1, 126},
                   {0x01, 3, 0x03, 0x10, 15, 6, 125}, counted("prog"),
                   {0x02, 0, 0, 0, 0}, counted("CODE"), {0x20, 1, 0, 0, 0x10, 0, 0, 0, 0, 0x40}});
    if (checks) checks->push_back(b.size());
    add_check(b, 0);
    const size_t from = b.size();
    b = cat({b, {0xBD, 6, 0, 0, 5, 0xBA, 2, 0xBE, 0xFF, 0xBF, 2, 0xC0, 0xFF, 0xC1, 5},
             {0x54, 1, 2}, counted("cc"),
             {0x51, 1, 0, 0, 0x10, 0},
             {0x39, 3, 'a', 'b', 'c'}, {0x39, 2, 1, 2}});
    if (checks) checks->push_back(b.size());
    add_check(b, from);
    b = cat({b, {0x4C, 1, 0, 2, 0, 0, 0x10, 0x04}, counted("_x"), {0, 0, 0},
             {0x4C, 9, 0, 9, 0, 0, 0, 1}, counted("y"), {0, 7, 0},
             {0x47, 0, 12, 0, 1, 0, 14, 3, 0x12, 0x34},
             {0x47, 0, 20, 0, 1, 0, 20, 0, 0, 0},
             {0x4A, 1, 2, 0x11}, counted("silent"),
             {0x52, 0, 0xB9, 0, 0, 0}, counted("m.c"), {0, 0, 12, 31, 12, 99},
             {0x53, 7, 8},
             {0xC0, 1, 2, 3, 4, 5, 6},
             {0xFF}});
    return b;
}

TEST_F(HoltekFormats, UbrofListing) {
    const InputFile in = input(ubrof_file(), "m.d43");
    EXPECT_TRUE(ubrof_probe(in));
    bool ok = false;
    EXPECT_EQ(printed(ubrof_list, in, 1, &ok),
              "UBROF file: 2026/1/2 03:04:05 "
              "Program: \"prog\" 2025/6/15  version 3, language 0x10, (C) 16 bit normal bit order\n"
              "Segment: \"CODE\" flags 0x20\nStart\tLength\n0x1000\t0x0040\n\n"
              "CRC matched at 27\n"
              "UBROF version 6\n"
              "Translator: 0x01 0x02 \"cc\"\n"
              "Origin 0x1000 in segment 1\n"
              "Data: 3 bytes in seg 1 at 0x1000\n"
              + hex_line("1000", "61 62 63", "abc") +
              "Data: 2 bytes in seg 1 at 0x1003\n"
              + hex_line("1003", "01 02", "..") +
              "CRC matched at 4E\n"
              "Symbol; public/abs DATA addr = 0x1004  \"_x\"\n"
              "Symbol; type?? 0x09 segment 0x9 addr = 0x1  \"y\" 00 07 00\n"
              "Statement: line 12-14 seg 1 flags 3 1234\n"
              "Statement: line 20 seg 1 flags 0 0\n"
              "Debug record: \"m.c\" modified 1999/12/31 12:00:00\n"
              "Aux record: 0x07 0x08\n"
              "C0 record: 01 02 03 04 05 06\n");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(messages().empty()) << captured_messages();
    // Quiet, the origin and the matched checks are not shown, nor the data bytes.
    const std::string quiet = printed(ubrof_list, in, 0);
    EXPECT_EQ(quiet.find("CRC"), std::string::npos);
    EXPECT_EQ(quiet.find("Origin"), std::string::npos);
    EXPECT_NE(quiet.find("Data: 2 bytes in seg 1 at 0x1003\nSymbol"), std::string::npos);
}

TEST_F(HoltekFormats, UbrofDamaged) {
    std::vector<size_t> checks;
    const Bytes good = ubrof_file(&checks);
    Bytes bad_check = good;
    bad_check[checks[0] + 1] ^= 0x40;  // the first check record's value
    // One of the version record's fixed bytes differs.
    const Bytes funny = cat({Bytes(good.begin(), good.begin() + 7),
                             {0xBD, 6, 0, 0, 5, 0x77, 2, 0xBE, 0xFF, 0xBF, 2, 0xC0, 0xFF, 0xC1, 5, 0xFF}});
    struct Case {
        const char *what;
        Bytes file;
        bool probe;
        bool listed;
        std::vector<unsigned> messages;
    } cases[] = {
        {"empty", {}, false, true, {}},
        {"not A5", {0xA4, 5, 4, 3, 2, 1, 126}, false, false, {1047}},
        {"bad date", {0xA5, 60, 4, 3, 2, 1, 126}, false, false, {1048}},
        {"date cut", {0xA5, 5, 4}, false, false, {1045}},
        {"no end record", Bytes(good.begin(), good.begin() + 7), true, false, {}},
        {"cut in a record", Bytes(good.begin(), good.begin() + 10), true, false, {1044}},
        {"cut in a name", Bytes(good.begin(), good.begin() + 16), true, false, {1046}},
        {"check differs", bad_check, true, false, {1049}},
        {"unknown tag", cat({Bytes(good.begin(), good.begin() + 7), {0x77}}), true, false, {1052}},
        {"program date", cat({Bytes(good.begin(), good.begin() + 7), {0x01, 3, 0, 0, 40, 6, 125}}), true, false,
         {1051}},
        {"debug date", cat({Bytes(good.begin(), good.begin() + 7), {0x52, 0, 0, 0, 0, 0, 0, 0, 0, 24, 1, 1, 1}}),
         true, false, {1050}},
        {"funny version", funny, true, true, {}},
    };
    for (const Case &c : cases) {
        captured_messages().clear();
        EXPECT_EQ(ubrof_probe(input(c.file)), c.probe) << c.what;
        bool ok = !c.listed;
        const std::string text = printed(ubrof_list, input(c.file), 1, &ok);
        EXPECT_EQ(ok, c.listed) << c.what;
        EXPECT_EQ(messages(), c.messages) << c.what << captured_messages();
        if (std::string(c.what) == "funny version") {
            EXPECT_NE(text.find("Funny BD record; should be:\nBD 06 00 00 05 BA 02 BE FF BF 02 C0 FF C1 05 but was:\n"
                                "BD 06 00 00 05 77 02 BE FF BF 02 C0 FF C1 05 \n"),
                      std::string::npos)
                << text;
        }
        if (std::string(c.what) == "check differs") {
            EXPECT_NE(text.find("0000: A5 05 04"), std::string::npos) << text;  // the record buffer is shown
        }
    }
}

// The driver probes each of the three formats by its own row and never by another's.
TEST_F(HoltekFormats, ProbedByTheirOwnRows) {
    load();
    const std::string dbg = written();
    const std::map<std::string, Bytes> files = {
        {"Holtek DBG", bytes_of(dbg)}, {"Holtek TSK", tsk(32, 4, {1, 2, 3, 4})}, {"UBROF", ubrof_file()}};
    for (const auto &[name, b] : files) {
        const int row = format_probe(input(b));
        ASSERT_NE(format_row(row), nullptr) << name;
        EXPECT_EQ(std::string(format_row(row)->name), name);
    }
}

}  // namespace
