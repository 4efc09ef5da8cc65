// fendrel's other outputs: Tektronix and extended Tektronix text, plain and
// tagged binary, the executable headers, checksums, relocation tables and
// the segmented and block formats. Text and binary images are read back by
// srec_cat; the tagged binary's CRC is recomputed here by polynomial
// division; headers and tables are checked field by field against values
// worked out by hand for small images.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "fendrel_support.h"

using objb::Bytes;
using objb::ObjModule;
using qeltest::ByteMap;
using qeltest::RunResult;
using qeltest::ScratchDir;
using namespace fendreltest;

namespace {

void expect_srec_cat(const std::filesystem::path &image, const std::string &format, const ByteMap &expected) {
    if (!qeltest::have_srec_cat()) GTEST_SKIP() << "srec_cat missing";
    EXPECT_EQ(qeltest::srec_cat_readback(image, format, expected), "");
}

uint32_t le16(const Bytes &b, size_t at) { return at + 2 <= b.size() ? b[at] | b[at + 1] << 8 : 0xDEADBEEF; }
uint32_t le32(const Bytes &b, size_t at) { return at + 4 <= b.size() ? le16(b, at) | le16(b, at + 2) << 16 : 0xDEADBEEF; }
uint32_t be16(const Bytes &b, size_t at) { return at + 2 <= b.size() ? b[at] << 8 | b[at + 1] : 0xDEADBEEF; }
uint32_t be32(const Bytes &b, size_t at) { return at + 4 <= b.size() ? be16(b, at) << 16 | be16(b, at + 2) : 0xDEADBEEF; }

Bytes slice(const Bytes &b, size_t at, size_t n) {
    if (at + n > b.size()) return {};
    return Bytes(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
}

Bytes counting(size_t n, uint8_t first = 0) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(first + i);
    return b;
}

// The CRC of the tagged binary, computed as the remainder of the message
// polynomial times x^16 divided by x^16 + x^15 + x^2 + 1, the bits of every
// byte taken least significant first.
uint16_t crc_by_division(const Bytes &message) {
    std::vector<int> bits;
    for (uint8_t b : message)
        for (int i = 0; i < 8; ++i) bits.push_back((b >> i) & 1);
    bits.insert(bits.end(), 16, 0);
    const int poly[17] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1};  // x^16 first
    for (size_t i = 0; i + 16 < bits.size(); ++i)
        if (bits[i])
            for (int k = 0; k <= 16; ++k) bits[i + size_t(k)] ^= poly[k];
    uint16_t crc = 0;
    for (size_t i = bits.size() - 16; i < bits.size(); ++i) crc = uint16_t(crc << 1 | bits[i]);
    return crc;
}

// The layout symbols of a small image: text 0x00-0x1F, data 0x20-0x2F, bss 0x30-0x3F.
void layout_symbols(ObjModule &m) {
    m.sym("__Ltext", 0, objb::F_GLOBAL).sym("__Htext", 0x20, objb::F_GLOBAL).sym("__Btext", 0, objb::F_GLOBAL);
    m.sym("__Ldata", 0x20, objb::F_GLOBAL).sym("__Hdata", 0x30, objb::F_GLOBAL).sym("__Bdata", 0x20, objb::F_GLOBAL);
    m.sym("__Lbss", 0x30, objb::F_GLOBAL).sym("__Hbss", 0x40, objb::F_GLOBAL).sym("__Bbss", 0x30, objb::F_GLOBAL);
    m.sym("start_of_program", 0x10, objb::F_GLOBAL, "text").sym("_buf", 0x30, objb::F_GLOBAL, "bss");
}
constexpr unsigned kLayoutSymbols = 11;

// The image 0x00-0x2F holding its own addresses, with the layout symbols
// and two relocations of the type given, in psects text and data.
ObjModule small_program(uint8_t reloc_type) {
    ObjModule m;
    m.ident("QEL14");
    layout_symbols(m);
    m.text(0, "text", counting(0x30));
    m.reloc(0x02, reloc_type, "text").reloc(0x12, reloc_type, "data");
    m.start(0, "text").end();
    return m;
}

}  // namespace

TEST(FendrelFormats, Tektronix) {
    ScratchDir dir;
    linked(run_of(0x100, {0x12})).write(dir / "l.obj");
    RunResult r = fendrel(dir, {"-t", "l.obj", "x.tek"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qeltest::read_file(dir / "x.tek"), "/010001021203\n/00000000\n");
    r = fendrel(dir, {"-TE", "l.obj", "x.tek"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qeltest::read_file(dir / "x.tek"), "%0C61A4010012\n%0A81640000\n\n");

    // Several records a page, a second page, and (extended only) an address past 16 bits.
    ByteMap bytes = run_of(0x100, counting(70, 0xA0));
    bytes[0x2000] = 0x5A;
    linked(bytes, 0x100).write(dir / "l.obj");
    r = fendrel(dir, {"-T", "l.obj", "p.tek"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(qeltest::read_file(dir / "p.tek")).size(), 5u);  // 30 + 30 + 10 bytes, one byte, the end
    expect_srec_cat(dir / "p.tek", "-tektronix", bytes);
    bytes[0x12345] = 0xAB;
    linked(bytes, 0x100).write(dir / "l.obj");
    r = fendrel(dir, {"-TE", "l.obj", "e.tek"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(qeltest::read_file(dir / "e.tek").find("800012345AB\n"), std::string::npos);
    expect_srec_cat(dir / "e.tek", "-tektronix_extended", bytes);

    // Plain records can't reach past 16 bits: refused (3320 names the extended
    // form) and nothing written, never data at an address cut to 16 bits; the
    // same for a start address up there.
    struct Reach {
        ByteMap object;
        uint32_t start;
        const char *address;
    };
    for (const Reach &c : {Reach{bytes, 0x100, "12345h"}, Reach{run_of(0x100, {1}), 0x10000, "10000h"}}) {
        const auto &[object, start, address] = c;
        linked(object, start).write(dir / "l.obj");
        std::filesystem::remove(dir / "p.tek");
        r = fendrel(dir, {"-T", "l.obj", "p.tek"});
        EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{3320}) << r.err;
        EXPECT_NE(r.err.find(address), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("-TE"), std::string::npos) << r.err;
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(std::filesystem::exists(dir / "p.tek"));
    }
}

TEST(FendrelFormats, PlainBinary) {
    struct Case {
        const char *name;
        std::vector<std::string> options;
        ByteMap bytes;
        Bytes want;
    };
    ByteMap two = {{0x100, 0xA1}, {0x110, 0xA2}};
    Bytes seventeen(17, 0);
    seventeen[0] = 0xA1, seventeen[16] = 0xA2;
    Bytes hole(0x101, 0);
    hole[0x100] = 0xA1;
    Bytes filled = {1, 2, 3, 4};
    for (int i = 4; i < 32; ++i) filled.push_back(i % 2 ? 0x3F : 0xFF);
    // Between pages the gap takes the fill pattern: zeros by default, FF with -F.
    ByteMap pages = {{0x3FF, 1}, {0x800, 2}};
    Bytes gap(0x402, 0);
    gap[0] = 1, gap[0x401] = 2;
    Bytes gap_ff(0x402, 0xFF);
    gap_ff[0] = 1, gap_ff[0x401] = 2;
    const Case cases[] = {
        {"stored bytes at 0x100 and 0x110", {"-B"}, two, seventeen},
        {"base 0x100 given", {"-B100h"}, run_of(0x100, {0xA1}), {0xA1}},
        {"base 0: a hole before the data", {"-B0h"}, run_of(0x100, {0xA1}), hole},
        {"fill pattern to an end address", {"-B", "-F03FFFh,20h"}, run_of(0, {1, 2, 3, 4}), filled},
        {"gap between pages", {"-B"}, pages, gap},
        {"gap between pages, -F", {"-B", "-F"}, pages, gap_ff},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        linked(c.bytes).write(dir / "l.obj");
        RunResult r = fendrel(dir, c.options);  // default names: l.obj to l.com
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(qeltest::read_bytes(dir / "l.com"), c.want);
        ByteMap file;
        for (size_t i = 0; i < c.want.size(); ++i) file[uint32_t(i)] = c.want[i];
        expect_srec_cat(dir / "l.com", "-binary", file);
    }
}

TEST(FendrelFormats, TaggedBinary) {
    for (const bool big : {false, true}) {
        for (const bool mirror : {false, true}) {
            SCOPED_TRACE(std::string(big ? "big-endian" : "little-endian") + (mirror ? ", -V" : ""));
            ScratchDir dir;
            ObjModule m(big ? objb::ByteOrder::big() : objb::ByteOrder::little());
            m.ident("QEL14");
            m.sym("_main", 0x1A, objb::F_GLOBAL, "text").sym("1abc", 0x20, 0, "");
            m.text(0x100, "text", {1, 2, 3}).text(0x200, "text", {4}).start(0x100, "text").end();
            m.write(dir / "l.obj");
            std::vector<std::string> args = {"-UB", "l.obj", "prog.ubr"};
            if (mirror) args.insert(args.begin(), "-V");
            RunResult r = fendrel(dir, args);
            ASSERT_EQ(r.status, 0) << r.err;
            const Bytes f = qeltest::read_bytes(dir / "prog.ubr");
            // Header fields follow the target order, or its mirror with -V.
            const bool be = big != mirror;
            auto u16 = [&](size_t at) { return be ? be16(f, at) : le16(f, at); };
            auto u32 = [&](size_t at) { return be ? be32(f, at) : le32(f, at); };

            ASSERT_GE(f.size(), 7u);
            EXPECT_EQ(f[0], 0x4D);
            EXPECT_EQ(f[4], 0x3F);
            Bytes dated = slice(f, 0, 4);
            dated.push_back(0x3F);
            EXPECT_EQ(u16(5), crc_by_division(dated));
            // The name record: the output's name without its extension.
            const size_t name = 7;
            EXPECT_EQ(slice(f, name, 4), (Bytes{0x01, 0x04, uint8_t(big ? 2 : 3), 0x10}));
            EXPECT_EQ(slice(f, name + 4, 3), slice(f, 1, 3));  // the date again
            EXPECT_EQ(f[name + 7], 4);
            EXPECT_EQ(slice(f, name + 8, 4), (Bytes{'p', 'r', 'o', 'g'}));
            // Symbols: a global in text (kind 2, class 1), a local with a name that starts with a digit.
            size_t at = name + 12;
            EXPECT_EQ(slice(f, at, 2), (Bytes{0x4C, 2}));
            EXPECT_EQ(u16(at + 2), 1u);
            EXPECT_EQ(u32(at + 4), 0x1Au);
            EXPECT_EQ(slice(f, at + 8, 9), (Bytes{5, '_', 'm', 'a', 'i', 'n', 0, 0, 0}));
            at += 17;
            EXPECT_EQ(slice(f, at, 2), (Bytes{0x4C, 3}));
            EXPECT_EQ(slice(f, at + 8, 9), (Bytes{5, '#', '1', 'a', 'b', 'c', 0, 0, 0}));
            at += 17;
            // Address and data records, one pair a stored run.
            EXPECT_EQ(slice(f, at, 2), (Bytes{0x51, 0x01}));
            EXPECT_EQ(u32(at + 2), 0x100u);
            EXPECT_EQ(slice(f, at + 6, 5), (Bytes{0x39, 3, 1, 2, 3}));
            at += 11;
            EXPECT_EQ(u32(at + 2), 0x200u);
            EXPECT_EQ(slice(f, at + 6, 3), (Bytes{0x39, 1, 4}));
            at += 9;
            // The end record, the CRC of everything from the name record on, and 0xFF.
            ASSERT_EQ(f.size(), at + 10);
            EXPECT_EQ(slice(f, at, 3), (Bytes{0x3D, 0, 0}));
            EXPECT_EQ(u32(at + 3), 0x100u);
            EXPECT_EQ(u16(at + 7), crc_by_division(slice(f, name, at + 7 - name)));
            EXPECT_EQ(f.back(), 0xFF);
        }
    }
}

TEST(FendrelFormats, TaggedBinaryRecordsStayWithinTheirLengthByte) {
    // 300 stored bytes with records lengthened to even counts: 254 and 46 bytes.
    ScratchDir dir;
    linked(run_of(0x100, counting(300))).write(dir / "l.obj");
    RunResult r = fendrel(dir, {"-UB", "-255,2", "l.obj", "t.ubr"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes f = qeltest::read_bytes(dir / "t.ubr");
    size_t at = 7 + 8 + 1;  // date and check records, the name record of "t"
    std::vector<std::pair<uint32_t, unsigned>> records;
    while (at + 8 <= f.size() && f[at] == 0x51) {
        records.push_back({le32(f, at + 2), f[at + 7]});
        at += 8 + f[at + 7];
    }
    EXPECT_EQ(records, (std::vector<std::pair<uint32_t, unsigned>>{{0x100, 254}, {0x1FE, 46}}));
    EXPECT_EQ(f.size(), at + 10);
}

TEST(FendrelFormats, ExecutableHeaderWithSegmentTable) {
    ScratchDir dir;
    small_program(0x82).write(dir / "l.obj");
    RunResult r = fendrel(dir, {"-E", "-LDos_hdr", "l.obj", "p.exe"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes f = qeltest::read_bytes(dir / "p.exe");
    ASSERT_EQ(f.size(), 0x130u);  // 256-byte header and the 0x30 bytes of the image
    const std::vector<uint32_t> header = {
        'M' | 'Z' << 8, 0x130, 1, 2,  // length mod 512, 512-byte pages, relocations
        16,                           // header paragraphs
        0x101, 0xFFF,                 // extra memory: (0x10 + 4096) / 16; (0x10000 - 0x30 + 15) / 16 + 2
        2, 0x840,                     // stack at __Bdata / 16, __Hbss + 0x800
        0, 0, 0, 64,                  // checksum, start, code segment, table offset
    };
    for (size_t i = 0; i < header.size(); ++i) EXPECT_EQ(le16(f, 2 * i), header[i]) << "field at " << 2 * i;
    // The fix-ups 0x02 and 0x12 as offset and paragraph.
    EXPECT_EQ(slice(f, 64, 8), (Bytes{2, 0, 0, 0, 2, 0, 1, 0}));
    EXPECT_EQ(slice(f, 256, 0x30), counting(0x30));

    // 50 relocations need a 272-byte header.
    ObjModule many;
    many.ident("QEL14").text(0, "text", counting(0x30));
    for (uint16_t i = 0; i < 50; ++i) many.reloc(uint16_t(2 * i), 0x82, "text");
    many.start(0, "text").end();
    many.write(dir / "m.obj");
    r = fendrel(dir, {"-E", "-LDos_hdr", "m.obj", "m.exe"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(le16(qeltest::read_bytes(dir / "m.exe"), 8), 17u);

    // An image that does not start at 0: 412, and no file.
    linked(run_of(0x100, {1})).write(dir / "o.obj");
    r = fendrel(dir, {"-E", "o.obj", "o.exe"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{412});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "o.exe"));
}

TEST(FendrelFormats, TwoGroupHeaderAndClassTable) {
    ScratchDir dir;
    small_program(0x82).write(dir / "l.obj");
    RunResult r = fendrel(dir, {"-8", "-L", "l.obj", "p.exe"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes f = qeltest::read_bytes(dir / "p.exe");
    ASSERT_EQ(f.size(), 128u + 0x30 + 12);
    // C = (0x20 + 15) / 16; D = (0x30 + 4 * 2 - 0x20 + 19) / 16, then D plus each extra.
    EXPECT_EQ(slice(f, 0, 18), (Bytes{1, 2, 0, 0, 0, 2, 0, 2, 0, 2, 2, 0, 0, 0, 0x03, 0x01, 0x01, 0x10}));
    EXPECT_EQ(slice(f, 18, 110), Bytes(110, 0));
    EXPECT_EQ(slice(f, 128, 0x30), counting(0x30));
    // At __Lbss + 128: one text fix-up, then the rest (one in data), each as offset and paragraph.
    EXPECT_EQ(slice(f, 176, 12), (Bytes{1, 0, 2, 0, 0, 0, 1, 0, 2, 0, 1, 0}));

    // A fix-up in a psect of neither class breaks the class order: 429.
    ObjModule odd;
    odd.ident("QEL14").sym("__Lbss", 0x30, objb::F_GLOBAL).text(0, "text", counting(0x30));
    odd.reloc(2, 0x82, "strings").start(0, "text").end();
    odd.write(dir / "odd.obj");
    r = fendrel(dir, {"-8", "-L", "odd.obj", "odd.exe"});
    EXPECT_EQ(qeltest::message_numbers(r.err), (std::vector<unsigned>{429, 429}));
}

TEST(FendrelFormats, ProgramHeadersWithSymbolsAndDeltaTable) {
    ScratchDir dir;
    ObjModule m;
    m.ident("QEL14");
    layout_symbols(m);
    m.text(0, "text", counting(0x30)).reloc(0x10, 4, "text").reloc(0x20, 4, "text").reloc(0x200, 4, "text");
    m.reloc(0x30, 3, "text");  // not a program-header relocation: left out
    m.start(0, "text").end();
    m.write(dir / "l.obj");
    RunResult r = fendrel(dir, {"-P", "-S", "-R", "l.obj", "p.out"});
    ASSERT_EQ(r.status, 0) << r.err;
    Bytes f = qeltest::read_bytes(dir / "p.out");
    const size_t symbols = 0x20 + 0x30 + 28, table = symbols + 14 * kLayoutSymbols;
    ASSERT_EQ(f.size(), table + 8);
    EXPECT_EQ(le16(f, 0), 0x601Au);
    EXPECT_EQ(le32(f, 2), 0x20u);   // __Htext
    EXPECT_EQ(le32(f, 6), 0x10u);   // __Lbss - __Htext
    EXPECT_EQ(le32(f, 10), 0x10u);  // __Hbss - __Lbss
    EXPECT_EQ(le32(f, 14), 14 * kLayoutSymbols);
    EXPECT_EQ(slice(f, 28, 0x30), counting(0x30));
    // The tenth symbol, cut to eight characters, in text; the eleventh in bss.
    Bytes entry = {'s', 't', 'a', 'r', 't', '_', 'o', 'f', 0x00, 0xA2, 0x10, 0, 0, 0};
    EXPECT_EQ(slice(f, symbols + 14 * 9, 14), entry);
    entry = {'_', 'b', 'u', 'f', 0, 0, 0, 0, 0x00, 0xA1, 0x30, 0, 0, 0};
    EXPECT_EQ(slice(f, symbols + 14 * 10, 14), entry);
    // The first fix-up, then the distances 0x10 and 0x1E0 (= 1 for 254, then 0xE2), then one 0.
    EXPECT_EQ(slice(f, table, 8), (Bytes{0x10, 0, 0, 0, 0x10, 1, 0xE2, 0}));

    // A number given with -P replaces the image's bytes at address 2, quietly.
    r = fendrel(dir, {"-P0x11223344", "l.obj", "q.out"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slice(qeltest::read_bytes(dir / "q.out"), 28, 8), (Bytes{0, 1, 0x44, 0x33, 0x22, 0x11, 6, 7}));

    // -N: the 32-byte header, its number added to __Hbss.
    r = fendrel(dir, {"-N100h", "l.obj", "n.out"});
    ASSERT_EQ(r.status, 0) << r.err;
    f = qeltest::read_bytes(dir / "n.out");
    const std::vector<uint32_t> n = {0x04100301, 32, 0x20, 0x10, 0x10, 0, 0x140, 0};
    for (size_t i = 0; i < n.size(); ++i) EXPECT_EQ(le32(f, 4 * i), n[i]) << "field " << i;
    EXPECT_EQ(slice(f, 32, 0x30), counting(0x30));

    // -H: the machine name and the end of the image, or the -F end above it.
    for (const bool fill_end : {false, true}) {
        std::vector<std::string> args = {"-H", "l.obj", "h.out"};
        if (fill_end) args.insert(args.begin(), "-F0,1000h");
        r = fendrel(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        f = qeltest::read_bytes(dir / "h.out");
        EXPECT_EQ(slice(f, 0, 8), (Bytes{0x48, 0x4C, 'H', '9', '.', '0', 0x30, 0}));
        EXPECT_EQ(le32(f, 8), 32u);
        EXPECT_EQ(le32(f, 12), fill_end ? 0x1000u : 0x30u);
        EXPECT_EQ(slice(f, 16, 16), (Bytes{'Q', 'E', 'L', '1', '4', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(slice(f, 32, 0x30), counting(0x30));
    }
}

TEST(FendrelFormats, CoffExecutable) {
    ScratchDir dir;
    ObjModule m;
    m.ident("QEL14");
    layout_symbols(m);
    m.sym("_abs", 5, objb::F_GLOBAL | 2).text(0, "text", counting(0x30)).start(4, "text").end();
    m.write(dir / "l.obj");
    for (const bool t : {false, true}) {
        SCOPED_TRACE(t ? "-UT" : "-U");
        RunResult r = fendrel(dir, {t ? "-UT" : "-U", "l.obj", "c.out"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Bytes f = qeltest::read_bytes(dir / "c.out");
        const uint32_t symbols = 0x20 + 168 + 0x10;  // __Bdata + header + data size
        EXPECT_EQ(le16(f, 0), t ? 408u : 336u);
        EXPECT_EQ(le16(f, 2), 3u);
        EXPECT_EQ(le32(f, 8), symbols);
        EXPECT_EQ(le32(f, 12), kLayoutSymbols + 1);
        EXPECT_EQ(le16(f, 16), 28u);
        EXPECT_EQ(le16(f, 18), 0x0207u);
        EXPECT_EQ(le16(f, 20), t ? 0x107u : 0x10Bu);
        const std::vector<uint32_t> sizes = {0x20, 0x10, 0x10, 4, 0, 0x20};  // text, data, bss, entry, bases
        for (size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(le32(f, 24 + 4 * i), sizes[i]) << "field " << i;
        struct Section {
            const char *name;
            uint32_t address, size, position, flags;
        };
        const Section sections[] = {{".text", 0, 0x20, 168, 0x20}, {".data", 0x20, 0x10, 0x20 + 168, 0x40},
                                    {".bss", 0x30, 0x10, 0, 0x80}};
        for (size_t i = 0; i < 3; ++i) {
            const Section &s = sections[i];
            const size_t at = 48 + 40 * i;
            Bytes name(s.name, s.name + std::strlen(s.name));
            name.resize(8);
            EXPECT_EQ(slice(f, at, 8), name);
            EXPECT_EQ(le32(f, at + 8), s.address);
            EXPECT_EQ(le32(f, at + 12), s.address);
            EXPECT_EQ(le32(f, at + 16), s.size);
            EXPECT_EQ(le32(f, at + 20), s.position);
            EXPECT_EQ(slice(f, at + 24, 12), Bytes(12, 0));
            EXPECT_EQ(le32(f, at + 36), s.flags);
        }
        EXPECT_EQ(slice(f, 168, 0x30), counting(0x30));
        // Symbol entries: string offset, value, section (none for an absolute
        // name, 1 for text), then the string table with its size.
        const size_t first = symbols, tenth = symbols + 18 * 9, last = symbols + 18 * kLayoutSymbols;
        EXPECT_EQ(slice(f, first, 18), (Bytes{0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 2, 0}));
        EXPECT_EQ(le32(f, tenth + 8), 0x10u);
        EXPECT_EQ(le16(f, tenth + 12), 1u);
        EXPECT_EQ(le16(f, last + 12), 0u);  // _abs: no psect, flag bit 2
        const size_t strings = last + 18;
        const std::string names = "__Ltext";
        EXPECT_EQ(slice(f, strings + 4, names.size() + 1), Bytes(names.c_str(), names.c_str() + names.size() + 1));
        EXPECT_EQ(le32(f, strings), f.size() - strings);
    }
}

TEST(FendrelFormats, Checksums) {
    ScratchDir dir;
    linked(run_of(0, counting(256))).write(dir / "l.obj");
    // sum(0..255) = 0x7F80.
    qeltest::write_file(dir / "sums.txt",
                        "/* an 8-bit, a 16-bit and a 32-bit sum */\n"
                        "0 -FF 100\n"
                        "0x0 - 0xff 200 -201\n"
                        "0 -FF 300 -303 +1234\n"
                        "100 -100 400\n"  // sums the first sum
                        "0 -FF 500 +1\n");
    RunResult r = fendrel(dir, {"-I", "-Csums.txt", "l.obj", "s.hex"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{}) << r.err;
    EXPECT_NE(r.err.find("16-bit checksum 0x7F80 stored at 0x200"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("32-bit checksum 0x91B4 stored at 0x300"), std::string::npos) << r.err;
    ByteMap want = run_of(0, counting(256));
    want[0x100] = 0x80;
    want[0x200] = 0x80, want[0x201] = 0x7F;
    want[0x300] = 0xB4, want[0x301] = 0x91, want[0x302] = 0, want[0x303] = 0;
    want[0x400] = 0x80;
    want[0x500] = 0x81;
    if (qeltest::have_srec_cat() && qeltest::have_objcopy()) {
        EXPECT_EQ(qeltest::independent_readback(dir / "s.hex", want), "");
    }

    // Big-endian target: the 16-bit sum high byte first; read from standard input.
    linked(run_of(0, counting(256)), 0, objb::ByteOrder::big()).write(dir / "b.obj");
    r = fendrel(dir, {"-B", "-C", "b.obj", "b.bin"}, "0 -FF 100 -101\n/* the list ends inside a comment");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slice(qeltest::read_bytes(dir / "b.bin"), 0x100, 2), (Bytes{0x7F, 0x80}));

    struct Bad {
        const char *spec;
        std::vector<unsigned> messages;
    };
    const Bad bad[] = {
        {"0 -FF 100 -102\n", {430}},  // three bytes
        {"0 -FF\n", {427}},
        {"0 FF 100\n", {427}},
        {"0 -FF 100\n/ 0 -FF 200\n", {427}},
        {"0 -FF 100 -\n", {427}},
        {"0 -1FFFFFFFF 100\n", {427}},
        {"0 -FFFFFFFF 0\n", {418}},  // more pages than the image can have
    };
    std::string too_many;
    for (int i = 0; i < 257; ++i) too_many += "0 -1 " + std::to_string(1000 + i) + "\n";
    std::vector<Bad> cases(std::begin(bad), std::end(bad));
    cases.push_back({too_many.c_str(), {3311}});
    for (const Bad &b : cases) {
        SCOPED_TRACE(std::string(b.spec).substr(0, 40));
        qeltest::write_file(dir / "bad.txt", b.spec);
        r = fendrel(dir, {"-Cbad.txt", "l.obj", "bad.hex"});
        EXPECT_EQ(qeltest::message_numbers(r.err), b.messages) << r.err;
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(std::filesystem::exists(dir / "bad.hex"));
    }
}

TEST(FendrelFormats, RelocationTables) {
    ScratchDir dir;
    struct Case {
        const char *name;
        std::vector<std::string> options;
        uint8_t type;
        Bytes table;  // at 0x300
    };
    const Case cases[] = {
        {"16-bit", {"-R"}, 2, {2, 0, 0x02, 0x01, 0x00, 0x02}},
        {"32-bit", {"-L"}, 0x82, {2, 0, 0x02, 0x01, 0, 0, 0x00, 0x02, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ObjModule m;
        m.ident("QEL14").sym("__Lbss", 0x300, objb::F_GLOBAL).text(0x100, "text", counting(4));
        m.reloc(2, c.type, "text").reloc(0x100, c.type, "text").start(0x100, "text").end();
        m.write(dir / "l.obj");
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-I", "l.obj", "r.hex"});
        RunResult r = fendrel(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        ByteMap want = run_of(0x100, counting(4));
        for (size_t i = 0; i < c.table.size(); ++i) want[0x300 + uint32_t(i)] = c.table[i];
        if (qeltest::have_srec_cat() && qeltest::have_objcopy()) {
            EXPECT_EQ(qeltest::independent_readback(dir / "r.hex", want), "");
        }
    }

    // An entry of an unexpected type draws 419 and is kept; one past 16 bits without -L ends the run.
    ObjModule m;
    m.ident("QEL14").sym("__Lbss", 0x300, objb::F_GLOBAL).text(0x100, "text", counting(4));
    m.reloc(2, 3, "text").reloc(4, 2, "text").start(0x100, "text").end();
    m.write(dir / "t.obj");
    RunResult r = fendrel(dir, {"-R", "-I", "t.obj", "t.hex"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{419});
    EXPECT_EQ(r.status, 0);
    if (qeltest::have_srec_cat() && qeltest::have_objcopy()) {
        ByteMap want = run_of(0x100, counting(4));
        for (auto [a, v] : run_of(0x300, {2, 0, 0x02, 0x01, 0x04, 0x01})) want[a] = v;
        EXPECT_EQ(qeltest::independent_readback(dir / "t.hex", want), "");
    }
    ObjModule high;
    high.ident("QEL14").text(0xFFF0, "text", counting(4)).reloc(0x20, 2, "text").start(0, "text").end();
    high.write(dir / "h.obj");
    r = fendrel(dir, {"-R", "h.obj", "h.hex"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{418});
    EXPECT_FALSE(std::filesystem::exists(dir / "h.hex"));

    // The table after an executable header has no place in a record format: 410.
    small_program(0x82).write(dir / "d.obj");
    r = fendrel(dir, {"-LDos_hdr", "d.obj", "d.hex"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{410});
}

namespace {

// Three segments: code 0x000-0x122 (rounded to 0x130), data 0x130-0x13F
// and bss 0x200-0x21F above the stored bytes; two symbols.
ObjModule segmented(bool relocations) {
    ObjModule m;
    m.ident("QEL14");
    m.segment("text", 0x123, 0, 8, 0x1000).segment("data", 0x10, 0x130, 0x10, 0x2000);
    m.segment("bss", 0x20, 0x200, 0x18, 0x3000);
    m.xsym("_main", 0x10, objb::F_GLOBAL, 8, "text").xsym("_buf", 0x200, 0, 0x18, "bss");
    m.text(0, "text", counting(0x123));
    if (relocations) m.reloc(4, 0x82, "text").reloc(8, 0x82, "text");
    m.text(0x130, "data", counting(0x10, 0x80)).start(0x10, "text").end();
    return m;
}

}  // namespace

TEST(FendrelFormats, SegmentedA) {
    ScratchDir dir;
    segmented(true).write(dir / "l.obj");
    RunResult r = fendrel(dir, {"-A5", "-L", "l.obj", "a.out"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes f = qeltest::read_bytes(dir / "a.out");
    const size_t symbols = 128 + 0x130 + 4 + 0x10;
    ASSERT_EQ(f.size(), symbols + 16 + 11);
    EXPECT_EQ(slice(f, 0, 8), (Bytes{'Z', 'V', 128, 0, 3, 0, 0, 0}));
    EXPECT_EQ(le32(f, 8), 0x00080010u);  // the start, its high half the first code selector
    EXPECT_EQ(le16(f, 12), 4u);
    EXPECT_EQ(le16(f, 14), 5u);
    EXPECT_EQ(le32(f, 16), symbols);
    EXPECT_EQ(le32(f, 20), 2u);
    struct Descriptor {
        uint32_t kind, selector, position, file_size, size, reloc_bytes, relocs;
    };
    const Descriptor want[] = {
        {1, 8, 128, 0x130, 0x130, 4, 2},
        {2, 0x10, 0x130 + 128 + 4, 0x10, 0x10, 0, 0},
        {2, 0x18, 0x200 + 128 + 4, 0, 0x20, 0, 0},  // wholly above the stored bytes
    };
    for (size_t i = 0; i < 3; ++i) {
        const size_t at = 32 + 32 * i;
        const Descriptor &d = want[i];
        EXPECT_EQ((std::vector<uint32_t>{le16(f, at), le16(f, at + 2), le32(f, at + 4), le32(f, at + 8),
                                         le32(f, at + 12), le32(f, at + 16), le32(f, at + 20)}),
                  (std::vector<uint32_t>{d.kind, d.selector, d.position, d.file_size, d.size, d.reloc_bytes,
                                         d.relocs}))
            << "segment " << i;
    }
    Bytes code = counting(0x123);
    code.resize(0x130, 0);
    EXPECT_EQ(slice(f, 128, 0x130), code);
    EXPECT_EQ(slice(f, 128 + 0x130, 4), (Bytes{4, 0, 8, 0}));
    EXPECT_EQ(slice(f, 128 + 0x134, 0x10), counting(0x10, 0x80));
    // Symbol records (kind, selector, value), then the names.
    EXPECT_EQ(slice(f, symbols, 16), (Bytes{0x22, 0, 8, 0, 0x10, 0, 0, 0, 4, 0, 0x18, 0, 0, 2, 0, 0}));
    EXPECT_EQ(slice(f, symbols + 16, 11), (Bytes{'_', 'm', 'a', 'i', 'n', 0, '_', 'b', 'u', 'f', 0}));
}

TEST(FendrelFormats, SegmentedX) {
    ScratchDir dir;
    segmented(false).write(dir / "l.obj");
    RunResult r = fendrel(dir, {"-x3", "l.obj", "x.out"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes f = qeltest::read_bytes(dir / "x.out");
    EXPECT_EQ(le16(f, 0), 0x0206u);
    EXPECT_EQ(le16(f, 2), 44u);
    EXPECT_EQ((std::vector<uint32_t>{le32(f, 4), le32(f, 8), le32(f, 12), le32(f, 16)}),
              (std::vector<uint32_t>{0x130, 0x10, 0x20, 27}));  // code, data, bss, symbol table
    EXPECT_EQ(slice(f, 28, 4), (Bytes{0x4A, 100, 0x07, 0xD8}));
    EXPECT_EQ(le32(f, 52), 96u);
    EXPECT_EQ(le32(f, 56), 128u);
    EXPECT_EQ(slice(f, 70, 6), (Bytes{1, 2, 8, 0, 0, 0}));
    struct Entry {
        uint32_t kind, flags, selector, position, file_size, size, link;
    };
    const uint32_t image = 128 + 32 * 3;
    const Entry want[] = {
        {1, 0x8048, 8, image, 0x130, 0x130, 0x1000},
        {2, 0x8040, 0x10, image + 0x130, 0x10, 0x10, 0x2000},
        {2, 0x8044, 0x18, image + 0x200, 0, 0x20, 0x3000},  // not stored: flag 4
        {3, 1, 0, image + 0x220, 27, 0, 0},                // the symbol table
    };
    for (size_t i = 0; i < 4; ++i) {
        const size_t at = 96 + 32 * i;
        const Entry &e = want[i];
        EXPECT_EQ((std::vector<uint32_t>{le16(f, at), le16(f, at + 2), le16(f, at + 4), le32(f, at + 8),
                                         le32(f, at + 12), le32(f, at + 16), le32(f, at + 20)}),
                  (std::vector<uint32_t>{e.kind, e.flags, e.selector, e.position, e.file_size, e.size, e.link}))
            << "entry " << i;
    }
    EXPECT_EQ(slice(f, image, 0x123), counting(0x123));
    EXPECT_EQ(slice(f, image + 0x130, 0x10), counting(0x10, 0x80));
    EXPECT_EQ(slice(f, image + 0x220, 27),
              (Bytes{0x22, 0, 8, 0, 0x10, 0, 0, 0, '_', 'm', 'a', 'i', 'n', 0, 4, 0, 0x18, 0, 0, 2, 0, 0, '_', 'b',
                     'u', 'f', 0}));

    // The variant letters.
    r = fendrel(dir, {"-xll", "l.obj", "x.out"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slice(qeltest::read_bytes(dir / "x.out"), 28, 4), (Bytes{0x69, 100, 0x67, 0xD8}));

    // -g stores the segment descriptors at atxsegadr_ in any output.
    ObjModule g;
    g.ident("QEL14").segment("text", 0x123, 0, 8, 0).segment("data", 0x10, 0x130, 0x10, 0);
    g.sym("atxsegadr_", 0x400, objb::F_GLOBAL).text(0, "text", {1}).start(0, "text").end();
    g.write(dir / "g.obj");
    r = fendrel(dir, {"-g", "-I", "g.obj", "g.hex"});
    ASSERT_EQ(r.status, 0) << r.err;
    ByteMap table = {{0, 1}};
    const Bytes descriptors = {0, 0, 0, 0, 0x23, 1, 0, 0, 8, 0, 1, 0, 0x30, 1, 0, 0, 0x10, 0, 0, 0, 0x10, 0, 0, 0};
    for (size_t i = 0; i < descriptors.size(); ++i) table[0x400 + uint32_t(i)] = descriptors[i];
    if (qeltest::have_srec_cat() && qeltest::have_objcopy()) {
        EXPECT_EQ(qeltest::independent_readback(dir / "g.hex", table), "");
    }
}

TEST(FendrelFormats, Blocks) {
    struct Case {
        const char *name;
        ByteMap bytes;
        std::vector<std::pair<unsigned, unsigned>> index;  // (half-page, block)
        std::vector<std::array<uint32_t, 3>> map;         // (half-page, start, end)
    };
    const Case cases[] = {
        {"first half", run_of(0, counting(0x200)), {{0, 1}}, {{0, 0, 0x1FF}}},
        {"second half", run_of(0x300, counting(0x100)), {{1, 1}}, {{1, 0x300, 0x3FF}}},
        {"both halves", run_of(0x100, counting(0x200)), {{0, 1}, {1, 2}}, {{0, 0x100, 0x1FF}, {1, 0x200, 0x2FF}}},
        {"two pages", {{0x10, 1}, {0x810, 2}}, {{0, 1}, {4, 2}}, {{0, 0x10, 0x10}, {4, 0x810, 0x810}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        linked(c.bytes).write(dir / "l.obj");
        RunResult r = fendrel(dir, {"-D", "l.obj", "d.img"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Bytes f = qeltest::read_bytes(dir / "d.img");
        const unsigned blocks = unsigned(c.index.size());
        ASSERT_EQ(f.size(), 512u * (blocks + 3));
        for (unsigned h = 0; h < 128; ++h) {
            unsigned want = 0;
            for (auto [half, block] : c.index)
                if (half == h) want = block;
            EXPECT_EQ(le16(f, 2 * h), want) << "index " << h;
        }
        for (auto [half, block] : c.index)
            for (uint32_t a = half * 512; a < half * 512 + 512; ++a) {
                auto it = c.bytes.find(a);
                ASSERT_EQ(f[512 * block + (a - half * 512)], it == c.bytes.end() ? 0 : it->second) << a;
            }
        const size_t map = 512 * (blocks + 1);
        for (unsigned e = 0; e < 256; ++e) {
            std::array<uint32_t, 2> want = {0, 0};
            for (const auto &m : c.map)
                if (m[0] == e) want = {m[1], m[2]};
            EXPECT_EQ((std::array<uint32_t, 2>{le16(f, map + 4 * e), le16(f, map + 4 * e + 2)}), want) << e;
        }
        // The directory: input name, date, product, notice, map blocks, machine.
        EXPECT_EQ(slice(f, 256, 6), (Bytes{5, 'l', '.', 'o', 'b', 'j'}));
        EXPECT_EQ(f[320], 7);
        EXPECT_EQ(f[350], 11);
        EXPECT_EQ(le16(f, 439), blocks + 1);
        EXPECT_EQ(le16(f, 441), blocks + 2);
        EXPECT_EQ(le16(f, 451), 1u);
        EXPECT_EQ(slice(f, 453, 9), (Bytes{5, 'Q', 'E', 'L', '1', '4', 0, 0, 0}));
    }
}
