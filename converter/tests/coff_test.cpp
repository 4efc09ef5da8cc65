// Generic COFF and its processor variants, ICOFF and .COD: files written from
// the fixtures and read back, their fields, their listings, damaged inputs.
#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <tuple>

#include "coff.h"
#include "convtest.h"

namespace {

namespace fs = std::filesystem;

// Fields of a file in either byte order.
struct Fields {
    const std::string &f;
    bool big;
    uint32_t u8(size_t at) const { return uint8_t(f.at(at)); }
    uint32_t u16(size_t at) const { return big ? u8(at) << 8 | u8(at + 1) : u8(at) | u8(at + 1) << 8; }
    uint32_t u32(size_t at) const { return big ? u16(at) << 16 | u16(at + 2) : u16(at) | u16(at + 2) << 16; }
    uint32_t u32be(size_t at) const { return u8(at) << 24 | u8(at + 1) << 16 | u8(at + 2) << 8 | u8(at + 3); }
};

struct Sym {
    std::string name;
    uint32_t value = 0;
    int16_t section = 0;
    uint32_t type = 0;
    uint8_t klass = 0;
    uint8_t naux = 0;
    std::string aux;
    size_t index = 0;
};

// The 18-byte symbol table of a generic COFF file.
std::vector<Sym> coff_symbols(const std::string &file, bool big) {
    Fields f{file, big};
    const uint32_t symptr = f.u32(8), nsyms = f.u32(12);
    const size_t strings = symptr + 18 * size_t{nsyms};
    std::vector<Sym> out;
    for (uint32_t i = 0; i < nsyms; ++i) {
        const size_t e = symptr + 18 * size_t{i};
        Sym s;
        if (f.u32(e) == 0 && f.u32(e + 4) != 0)
            s.name = std::string(file.c_str() + strings + f.u32(e + 4));
        else
            s.name = std::string(file.data() + e, strnlen(file.data() + e, 8));
        s.value = f.u32(e + 8);
        s.section = static_cast<int16_t>(f.u16(e + 12));
        s.type = f.u16(e + 14);
        s.klass = uint8_t(file[e + 16]);
        s.naux = uint8_t(file[e + 17]);
        s.index = i;
        if (s.naux) s.aux = file.substr(e + 18, 18);
        out.push_back(s);
        i += s.naux;
    }
    return out;
}

const Sym *find(const std::vector<Sym> &syms, const std::string &name, size_t from = 0) {
    for (const Sym &s : syms)
        if (s.index >= from && s.name == name) return &s;
    return nullptr;
}

class CoffFormats : public ConverterTest {
protected:
    void SetUp() override {
        ConverterTest::SetUp();
        coff::set_variant(0);
        icoff::set_variant(0);
    }
    struct Family {
        const char *dir;
        const char *processor;
        std::vector<std::string> sections;
    };
    static Family family(const std::string &name) {
        if (name == "qel12") return {"qel12", "QL12C20", {"CODE", "ENTRY", "STRING", "STRCODE"}};
        if (name == "qel14e") return {"qel14e", "QL14EC13", {"CONST", "CODE", "STRCODE", "ENTRY", "STRING"}};
        return {"qel14", "QL14D84", {"CONST", "CODE", "STRCODE", "ENTRY", "STRING"}};
    }
    static InputFile file(const fs::path &path) {
        InputFile in;
        in.path = path.string();
        std::string text = qeltest::read_file(path);
        in.bytes.assign(text.begin(), text.end());
        return in;
    }
    static InputFile bytes(const std::string &s, const std::string &path = "in.cof") {
        return input(std::vector<uint8_t>(s.begin(), s.end()), path);
    }
    // A family's HEX and symbol files (and so its debug file), read as the driver reads them.
    void load(const std::string &name, const std::string &arch) {
        Family f = family(name);
        run().processor = f.processor;
        run().processor_list = {arch};
        run().sections = f.sections;
        run().fake_blocks = true;
        qeltest::CurrentDir cd(fs::path(QEL_TEST_DATA) / f.dir);
        ihex_read(file("main.hex"));
        sym_read(file("main.sym"));
        db_finish();
    }
    // A debug file of the scratch directory, read as module m.obj.
    void debug(const std::string &text) {
        qeltest::write_file(dir_ / "m.sdb", text);
        ASSERT_TRUE(sdb_read((dir_ / "m.obj").string()));
    }
    using Lines = std::set<std::tuple<uint32_t, uint32_t>>;
    static Lines lines_of_db() {
        Lines out;
        for (auto &l : db().lines) out.emplace(l->line, l->start);
        return out;
    }
};

// ---- Generic COFF ------------------------------------------------------------

TEST_F(CoffFormats, CoffRoundTripPerFamilyAndVariant) {
    struct Case {
        const char *family;
        const char *arch;
        bool big;
        uint32_t magic, line_entry, program_unit;
    } cases[] = {
        {"qel12", "QEL12", false, 0x3412, 8, 2},
        {"qel14", "QEL14", false, 0x3412, 8, 2},
        {"qel14e", "QEL14E", false, 0x3412, 8, 2},
        {"qel14", "QEL24", false, 0x3612, 8, 2},
        {"qel14", "QEL30", false, 0x3612, 8, 2},
        {"qel14", "QEL16", false, 0x3412, 8, 2},
        {"qel14", "qel18", false, 0x3412, 8, 2},
        {"qel14", "68K", true, 0x150, 6, 1},
        {"qel14", "Tower", true, 0x198, 6, 1},
        {"qel14", "H8/300", true, 0x8300, 8, 1},
        {"qel14", "H8/300H", true, 0x8301, 8, 1},
        {"qel14", "Hitachi SH", true, 0x500, 8, 1},
    };
    for (const Case &c : cases) {
        SetUp();
        const std::string what = std::string(c.family) + " " + c.arch;
        load(c.family, c.arch);
        std::map<std::string, uint32_t> before;
        for (auto &s : db().symbols) before[s->name] = s->value;
        const Lines lines = lines_of_db();
        const std::vector<DataBlock> blocks = db().blocks;
        std::string out;
        ASSERT_EQ(coff_write(out, "main.cof"), 1) << what;
        EXPECT_TRUE(messages().empty()) << what << captured_messages();
        Fields f{out, c.big};
        EXPECT_EQ(f.u8(0) << 8 | f.u8(1), c.magic) << what;  // the magic high byte first in every variant
        EXPECT_EQ(f.u16(18), (c.big ? 0x200u : 0x100u) | 3) << what;
        EXPECT_EQ(f.u16(16), 0u) << what;

        // Lines of a function: its marker names the function's symbol entry.
        const std::vector<Sym> syms = coff_symbols(out, c.big);
        const size_t text = 20 + 40 * (f.u16(2) - blocks.size());
        EXPECT_EQ(out.substr(text, 7), std::string("_text0\0", 7)) << what;
        EXPECT_EQ(f.u32(text + 8), blocks[0].address / c.program_unit) << what;
        // The first "_text" section with lines: its marker names a function's entry.
        uint32_t lnnoptr = 0, nlines = 0;
        for (size_t at = text; at < text + 40 * blocks.size() && !nlines; at += 40) {
            lnnoptr = f.u32(at + 28);
            nlines = f.u16(at + 34);
        }
        // The program's addresses count words: with byte units no function lies in its image.
        const bool words = c.program_unit == 2;
        if (words) {
            ASSERT_GE(nlines, 2u) << what;
            const Sym *function = nullptr;
            for (const Sym &s : syms)
                if (s.index == f.u32(lnnoptr)) function = &s;
            ASSERT_TRUE(function) << what;
            EXPECT_EQ(f.u32(lnnoptr + 4), 0u) << what;
            EXPECT_TRUE(function->name == "_main" || function->name == "_tick" || function->name == "_run")
                << what << function->name;
        } else {
            EXPECT_EQ(nlines, 0u) << what;
        }

        // Read back into an empty database.
        db_reset();
        coff::set_variant(0);
        bo_set(c.big ? 0 : 1);
        captured_messages().clear();
        InputFile in = bytes(out, "main.cof");
        ASSERT_TRUE(coff_probe(in)) << what;
        EXPECT_EQ(bo_get(), c.big ? 1 : 0) << what;
        ASSERT_EQ(coff_read(in), 1) << what;
        db_finish();
        for (unsigned m : messages()) EXPECT_EQ(m, 633u) << what;  // external definitions and autos are not read
        size_t compared = 0;
        for (auto &s : db().symbols) {
            auto it = before.find(s->name);
            ASSERT_NE(it, before.end()) << what << s->name;
            EXPECT_EQ(s->value, it->second) << what << s->name;
            ++compared;
        }
        EXPECT_GE(compared, 3u) << what;
        // The lines of functions come back, under the function's file.
        Lines back = lines_of_db();
        for (auto &l : back) EXPECT_TRUE(lines.count(l)) << what << std::get<0>(l);
        EXPECT_EQ(back.empty(), !words) << what;
        for (auto &l : db().lines) EXPECT_TRUE(db_file_at(l->file)) << what;
        ASSERT_EQ(db().blocks.size(), blocks.size()) << what;
        EXPECT_EQ(db().blocks[0].address, blocks[0].address) << what;
        EXPECT_EQ(db().blocks[0].bytes, blocks[0].bytes) << what;
        EXPECT_TRUE(db_segment("_text0")) << what;
        EXPECT_TRUE(db_segment("bss")) << what;
    }
}

TEST_F(CoffFormats, CoffTypesAndTagsInTheVariantsEncoding) {
    load("qel14e", "QEL14E");
    std::string out;
    ASSERT_EQ(coff_write(out, "main.cof"), 1);
    const std::vector<Sym> syms = coff_symbols(out, false);
    const Sym *outer = find(syms, "outer");
    const Sym *inner = find(syms, "inner");
    ASSERT_TRUE(outer && inner);
    EXPECT_LT(outer->index, inner->index);  // a structure used inside comes after the outer one
    EXPECT_EQ(outer->section, -2);
    EXPECT_EQ(find(syms, ".eos")->section, -1);
    Fields in_aux{find(syms, "in")->aux, false};
    EXPECT_EQ(in_aux.u32(0), inner->index);  // patched once the inner tag is written
    struct Case {
        const char *name;
        uint32_t type, size, dim0;
    } cases[] = {
        {"_ptrs", (1u << 2 | 3u) << 4 | 2u, 16, 4},  // array of pointer to char: 4 pointers of 4 bytes
        {"_grid", 3u << 4 | 8u, 30, 6},              // 6 of a 5-byte structure
        {"_speed", 6, 0, 0},                          // a 3-byte float is the variant's float
    };
    for (const Case &c : cases) {
        const Sym *s = find(syms, c.name);
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(s->type, c.type) << c.name;
        if (c.size) {
            Fields a{s->aux, false};
            EXPECT_EQ(a.u16(6), c.size) << c.name;
            EXPECT_EQ(a.u16(8), c.dim0) << c.name;
        }
    }
    const Sym *mode = find(syms, "mode");
    EXPECT_EQ(mode->klass, 18);
    EXPECT_EQ(mode->value, 4u * 8 + 2);
}

TEST_F(CoffFormats, CoffVariantChoice) {
    struct Case {
        std::string processor;
        std::vector<std::string> rest;
        bool sections;
        int result;
        std::vector<unsigned> messages;
        const char *variant;
    } cases[] = {
        {"QL14D84", {"QEL14"}, true, 1, {}, "QEL14"},
        {"QL14D84", {"QEL1"}, true, 1, {}, "QEL12"},  // the first name that holds the text
        {"QL14D84", {"qel14e"}, true, 1, {}, "QEL14E"},
        {"QL14D84", {"QEL24"}, false, 1, {599}, "QEL24"},
        {"68K", {}, true, 1, {}, "Motorola 68K"},  // no architecture: the processor name
        {"", {}, true, kNoOutput, {600}, nullptr},
        {"QL14D84", {"Z80"}, true, kNoOutput, {601}, nullptr},  // refused: no file
    };
    for (const Case &c : cases) {
        SetUp();
        run().processor = c.processor;
        run().processor_list = c.rest;
        if (c.sections) run().sections = {"CODE"};
        std::string out;
        EXPECT_EQ(coff_write(out, "x.cof"), c.result) << c.processor;
        EXPECT_EQ(messages(), c.messages) << c.processor;
        if (c.variant) {
            ASSERT_NE(coff::variant(), 0);
            EXPECT_STREQ(coff::variants()[coff::variant()].name, c.variant);
        } else {
            EXPECT_TRUE(out.empty());
        }
    }
    // A variant already set, by a COFF input, is kept.
    SetUp();
    coff::set_variant(coff::variant_for("Tower"));
    run().processor = "QL14D84";
    run().processor_list = {"QEL14"};
    std::string out;
    ASSERT_EQ(coff_write(out, "x.cof"), 1);
    EXPECT_EQ(uint8_t(out[0]) << 8 | uint8_t(out[1]), 0x198);
}

TEST_F(CoffFormats, CoffSectionsFieldByField) {
    run().processor = "x";
    run().processor_list = {"68K"};
    run().sections = {"CODE"};
    const uint32_t code = db_add_segment("CODE", 0, 0x100, 0, 0);
    db_add_segment("bss", 0x20, 0x10, 0x20, 0);
    db_add_segment("bss", 0x40, 0x10, 0x40, 0);
    db_add_segment("CODE", 0x100, 0x10, 0x100, code);  // program memory: its contents come from the blocks
    for (uint32_t j = 0; j <= 1000; ++j) {
        const uint8_t b = static_cast<uint8_t>(j);
        db_add_data(0x1000 + 4 * j, &b, 1, 0);
    }
    db_finish();
    std::string out;
    ASSERT_EQ(coff_write(out, "x.cof"), 1);
    Fields f{out, true};
    const uint32_t nsections = f.u16(2);
    ASSERT_EQ(nsections, 3u + 1001u);
    auto header = [&](uint32_t n) { return 20 + 40 * size_t{n}; };
    EXPECT_EQ(out.substr(header(0), 8), std::string("CODE\0\0\0\0", 8));
    EXPECT_EQ(out.substr(header(1), 8), std::string("bss\0\0\0\0\0", 8));
    EXPECT_EQ(out.substr(header(2), 8), std::string("bss.1\0\0\0", 8));
    EXPECT_EQ(f.u32(header(2) + 8), 0x40u);
    EXPECT_EQ(f.u32(header(2) + 16), 0x10u);
    EXPECT_EQ(f.u32(header(2) + 36), 0x80u);
    // Data sections: names cut to 8 characters, so 100 and 1000 share one.
    EXPECT_EQ(out.substr(header(3 + 100), 8), "_text100");
    EXPECT_EQ(out.substr(header(3 + 1000), 8), "_text100");
    // The raw data begins after room for a header per segment and per section.
    const uint32_t first = f.u32(header(3) + 20);
    EXPECT_EQ(first, 20 + 40 * (4 + nsections));
    EXPECT_EQ(f.u32(header(3) + 36), 0x20u);
    EXPECT_EQ(f.u32(header(3 + 7) + 8), 0x1000u + 28);
    EXPECT_EQ(f.u8(f.u32(header(3 + 7) + 20)), 7u);
    EXPECT_EQ(out.substr(20 + 40 * nsections, 160), std::string(160, '\0'));
}

TEST_F(CoffFormats, CoffBlocksFunctionsAndLines) {
    const char *sdb =
        "[p GLOBOPT QEL14 ]\n[d version 1.1 ]\n[d chip QL14D84 ]\n"
        "\"1 m.c\n[v _f `(v 1 e 2 0 ]\n{\n\"2\n{\n\"3\n[v _a `i 1 a 2 0 ]\n}\n\"4\n{\n\"5\n[v _b `i 1 a 2 0 ]\n}\n"
        "\"6\n} 0\n";
    struct Case {
        const char *arch;
        bool big;
        uint32_t unit, entry;
        std::vector<std::pair<uint32_t, uint32_t>> lines;  // after the marker
    } cases[] = {
        {"QEL14", false, 2, 8, {{2, 0x10}, {3, 0x11}, {3, 0x12}, {3, 0x13}, {5, 0x14}, {6, 0x16}}},
        {"QEL24", false, 2, 8, {{2, 0x10}, {3, 0x11}, {5, 0x14}, {6, 0x16}}},  // one entry per line: the lowest address
        {"Tower", true, 1, 6, {{2, 0x10}, {3, 0x11}, {3, 0x12}, {3, 0x13}, {5, 0x14}, {6, 0x16}}},
    };
    for (const Case &c : cases) {
        SetUp();
        run().processor = "QL14D84";
        run().processor_list = {c.arch};
        run().sections = {"CODE"};
        const uint32_t code = db_add_segment("CODE", 0, 0x800, 0, 0);
        const uint32_t common = db_add_segment("COMMON", 0x70, 0x10, 0x70, 0);
        const uint32_t file = db_file_index("m.c");
        db_add_symbol("_f", 0x10, code, file, SYM_FUNCTION);
        db_add_symbol("f@a", 0x70, common, file, 0);
        db_add_symbol("f@b", 0x71, common, file, 0);
        for (auto [line, address] : std::vector<std::pair<uint32_t, uint32_t>>{
                 {3, 0x13}, {2, 0x10}, {3, 0x11}, {3, 0x12}, {5, 0x14}, {6, 0x16}})
            db_add_line(line, address, code, file, 0);
        const uint8_t image[0x40] = {};
        db_add_data(0x10 * c.unit, image, sizeof image, 0);
        debug(sdb);
        db_finish();
        std::string out;
        ASSERT_EQ(coff_write(out, "x.cof"), 1) << c.arch;
        EXPECT_TRUE(messages().empty()) << c.arch << captured_messages();
        const std::vector<Sym> syms = coff_symbols(out, c.big);
        const Sym *function = find(syms, "_f");
        ASSERT_TRUE(function);
        EXPECT_EQ(function->klass, 2);
        EXPECT_EQ(function->section, 3);  // the "_text0" section after CODE and COMMON
        EXPECT_EQ(function->type, 2u << 4 | 1u);
        const Sym *bf = find(syms, ".bf");
        ASSERT_TRUE(bf);
        EXPECT_EQ(bf->value, 0x10u);
        EXPECT_EQ(bf->section, -2);
        const bool ds = std::string(c.arch) == "QEL24";
        const Sym *fp = find(syms, "___FP");
        EXPECT_EQ(fp != nullptr, ds) << c.arch;
        if (fp) {
            EXPECT_EQ(fp->index, bf->index + 2);
        }
        // Sibling blocks: the first points at the second, the last at ".ef".
        const Sym *bb1 = find(syms, ".bb");
        const Sym *bb2 = find(syms, ".bb", bb1->index + 1);
        const Sym *ef = find(syms, ".ef");
        ASSERT_TRUE(bb1 && bb2 && ef);
        EXPECT_EQ(Fields({bb1->aux, c.big}).u32(12), bb2->index);
        EXPECT_EQ(Fields({bb2->aux, c.big}).u32(12), ef->index);
        EXPECT_EQ(Fields({bb2->aux, c.big}).u16(4), 4u);
        EXPECT_EQ(ef->value, 0x16u);
        EXPECT_EQ(Fields({ef->aux, c.big}).u16(4), 6u);
        const Sym *a = find(syms, "f@a");
        ASSERT_TRUE(a);
        EXPECT_EQ(a->klass, 1);
        EXPECT_EQ(a->section, -1);
        EXPECT_EQ(a->type, 3u);
        // The line numbers of "_text0".
        Fields f{out, c.big};
        const size_t text = 20 + 40 * 2;
        const uint32_t lnnoptr = f.u32(text + 28);
        auto line = [&](size_t k) { return c.entry == 6 ? f.u16(lnnoptr + 6 * k + 4) : f.u32(lnnoptr + 8 * k + 4); };
        ASSERT_EQ(f.u16(text + 34), c.lines.size() + 1) << c.arch;
        EXPECT_EQ(f.u32(lnnoptr), function->index);
        EXPECT_EQ(line(0), 0u);
        for (size_t k = 0; k < c.lines.size(); ++k) {
            EXPECT_EQ(line(k + 1), c.lines[k].first) << c.arch << k;
            EXPECT_EQ(f.u32(lnnoptr + c.entry * (k + 1)), c.lines[k].second) << c.arch << k;
        }
    }
}

// ---- ICOFF ---------------------------------------------------------------------

TEST_F(CoffFormats, IcoffFieldsAndRoundTrip) {
    const uint32_t text = db_add_segment("text", 0x100, 0x20, 0x100, 0);
    const uint32_t empty = db_add_segment("bssdata", 0x20, 0x10, 0x20, 0);
    const uint32_t data = db_add_segment("data", 0x40, 0x4, 0x40, 0);
    const uint32_t a = db_file_index("a.c");
    const uint32_t lonely = db_file_index("b.c");  // lines but no symbols
    const uint32_t named = db_file_index("_x");     // a file name equal to a symbol name
    db_add_symbol("_x", 0x100, text, a, SYM_FUNCTION);
    db_add_symbol("_k", 0x1234, 0, a, SYM_ABSOLUTE);
    db_add_symbol("_t", 0x20, empty, a, SYM_LOCAL);
    db_add_symbol("_x", 0x41, data, named, 0);
    db_add_line(7, 0x100, text, a, 0);
    db_add_line(8, 0x104, text, a, 0);
    db_add_line(3, 0x108, text, lonely, 0);
    const uint8_t one[] = {1, 2}, two[] = {3};
    db_add_data(0x100, one, 2, text);
    db_add_data(0x104, two, 1, text);
    db_add_data(0x40, two, 1, data);
    db_finish();
    std::string out;
    ASSERT_EQ(icoff_write(out, "x.cof"), 1);
    Fields f{out, true};
    EXPECT_EQ(f.u16(0), 0x181u);
    EXPECT_EQ(f.u16(2), 3u);
    EXPECT_EQ(f.u16(18), 0x1003u);
    auto header = [](uint32_t n) { return 20 + 40 * size_t{n}; };
    // text: its blocks at their places, a zero between them; the section's full size.
    EXPECT_EQ(f.u32(header(0) + 36), 0x4020u);
    const uint32_t raw = f.u32(header(0) + 20);
    EXPECT_EQ(raw, 20u + 3 * 40);
    EXPECT_EQ(out.substr(raw, 6), std::string("\1\2\0\0\3\0", 6));
    // A section without data: no bytes, the next section's pointer.
    EXPECT_EQ(f.u32(header(1) + 36), 0x4080u);
    EXPECT_EQ(f.u32(header(1) + 20), raw + 0x20);
    EXPECT_EQ(f.u32(header(2) + 20), raw + 0x20);
    EXPECT_EQ(f.u32(header(2) + 36), 0x4040u);
    // Lines of text: a.c behind its entry's marker (0), b.c behind its own (4):
    // a file with lines but no symbols has an entry, so its lines keep their file.
    const uint32_t lnno = f.u32(header(0) + 28);
    ASSERT_EQ(f.u16(header(0) + 34), 5u);
    const uint32_t expected[5][2] = {{0, 0}, {0x100, 7}, {0x104, 8}, {4, 0}, {0x108, 3}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(f.u32(lnno + 6 * k), expected[k][0]) << k;
        EXPECT_EQ(f.u16(lnno + 6 * k + 4), expected[k][1]) << k;
    }
    // Symbols: a.c's entry and its three, b.c's entry, then _x's file entry and its one.
    const uint32_t symptr = f.u32(8);
    EXPECT_EQ(f.u32(12), 7u);
    EXPECT_EQ(symptr, lnno + 6 * 5);
    const std::string strings = out.substr(symptr + 18 * 7);
    EXPECT_EQ(strings, std::string("\0_k\0_t\0_x\0a.c\0b.c\0", 18));
    struct Entry {
        uint32_t name, value;
        int32_t section;
        uint8_t klass, type;
    } entries[7] = {{10, 0, 0, 55, 0}, {7, 0x100, 1, 1, 0x1C}, {1, 0x1234, -1, 1, 0}, {4, 0x20, 2, 2, 0},
                    {14, 0, 0, 55, 0}, {7, 0, 0, 55, 0},       {7, 0x41, 3, 1, 0}};
    for (int k = 0; k < 7; ++k) {
        const size_t e = symptr + 18 * size_t(k);
        EXPECT_EQ(f.u32(e), entries[k].name) << k;
        EXPECT_EQ(f.u32(e + 4), entries[k].value) << k;
        EXPECT_EQ(static_cast<int32_t>(f.u32(e + 12)), entries[k].section) << k;
        EXPECT_EQ(f.u8(e + 16), entries[k].klass) << k;
        EXPECT_EQ(f.u8(e + 17), entries[k].type) << k;
    }

    // Back into an empty database.
    db_reset();
    icoff::set_variant(0);
    bo_set(0);
    InputFile in = bytes(out);
    ASSERT_TRUE(icoff_probe(in));
    EXPECT_FALSE(coff_probe(in));
    ASSERT_EQ(icoff_read(in), 1);
    db_finish();
    EXPECT_TRUE(messages().empty()) << captured_messages();
    ASSERT_EQ(db().segments.size(), 3u);
    EXPECT_EQ(db().segments[2]->name, "data");
    EXPECT_EQ(db().segments[2]->space, 2u);
    std::vector<std::tuple<std::string, std::string, uint32_t, uint32_t>> syms;
    for (auto &s : db().symbols) syms.emplace_back(db_file_at(s->file)->name, s->name, s->value, s->segment);
    EXPECT_EQ(syms, (decltype(syms){{"a.c", "_x", 0x100, 1}, {"a.c", "_k", 0x1234, 0}, {"a.c", "_t", 0x20, 2},
                                    {"_x", "_x", 0x41, 3}}));
    std::vector<std::tuple<std::string, uint32_t, uint32_t>> lines;
    for (auto &l : db().lines) lines.emplace_back(db_file_at(l->file)->name, l->line, l->start);
    EXPECT_EQ(lines, (decltype(lines){{"a.c", 7, 0x100}, {"a.c", 8, 0x104}, {"b.c", 3, 0x108}}));
    ASSERT_EQ(db().blocks.size(), 2u);
    EXPECT_EQ(db().blocks[0].address, 0x100u);
    EXPECT_EQ(db().blocks[0].length(), 0x20u);
    EXPECT_EQ(db().blocks[1].address, 0x40u);
}

TEST_F(CoffFormats, IcoffSectionLargerThanAnyImage) {
    const uint32_t seg = db_add_segment("text", 0, 0xFFFFFFF0, 0, 0);
    const uint8_t b[2] = {7, 8};
    db_add_data(4, b, 2, seg);
    db_finish();
    std::string out;
    ASSERT_EQ(icoff_write(out, "x.cof"), 1);
    Fields f{out, true};
    EXPECT_EQ(f.u32(20 + 16), 6u);  // the size its raw data has: up to the last byte held
    EXPECT_EQ(out.substr(60, 6), std::string("\0\0\0\0\7\10", 6));
    EXPECT_LT(out.size(), 200u);  // room only for the bytes held
}

// Blocks far apart in one segment: each run of them is a section of its own
// (after the segments' sections), so the file holds the bytes, not the
// distances between them. A segment linked elsewhere than it loads keeps
// its blocks at their load addresses. Read back, every byte is where it was.
TEST_F(CoffFormats, IcoffBlocksFarApartAndLoadAddresses) {
    const uint32_t text = db_add_segment("text", 0, 0x100000, 0, 0);
    const uint32_t eedata = db_add_segment("eedata", 0, 0x10, 0x4200, 0);
    const uint8_t b[4] = {1, 2, 3, 4};
    db_add_data(0x10, b, 2, text);
    db_add_data(0x20, b + 2, 1, text);     // near the first: the same section
    db_add_data(0x80000, b + 3, 1, text);  // far: a section of its own
    db_add_data(0x4200, b, 4, eedata);
    db_finish();
    std::string out;
    ASSERT_EQ(icoff_write(out, "x.cof"), 1);
    EXPECT_LT(out.size(), 1000u);
    Fields f{out, true};
    ASSERT_EQ(f.u16(2), 3u);
    auto header = [](uint32_t n) { return 20 + 40 * size_t{n}; };
    EXPECT_EQ(f.u32(header(0) + 16), 0x21u);
    EXPECT_EQ(f.u32(header(1) + 8), 0x4200u);  // physical: where it loads
    EXPECT_EQ(f.u32(header(1) + 12), 0u);      // virtual: where it is linked
    EXPECT_EQ(f.u32(header(2) + 8), 0x80000u);
    EXPECT_EQ(f.u32(header(2) + 16), 1u);
    std::map<uint32_t, uint8_t> before;
    for (const DataBlock &d : db().blocks)
        for (uint32_t i = 0; i < d.length(); ++i) before[d.address + i] = d.bytes[i];
    db_reset();
    icoff::set_variant(0);
    InputFile in = bytes(out);
    ASSERT_TRUE(icoff_probe(in));
    ASSERT_EQ(icoff_read(in), 1);
    std::map<uint32_t, uint8_t> after;
    for (const DataBlock &d : db().blocks)
        for (uint32_t i = 0; i < d.length(); ++i)
            if (d.bytes[i] || before.count(d.address + i)) after[d.address + i] = d.bytes[i];
    EXPECT_EQ(after, before);
}

TEST_F(CoffFormats, IcoffWithoutSymbols) {
    db_add_segment("text", 0, 0, 0, 0);
    db_file_index("a.c");
    db_finish();
    std::string out;
    ASSERT_EQ(icoff_write(out, "x.cof"), 1);
    Fields f{out, true};
    EXPECT_EQ(f.u32(12), 0u);
    EXPECT_EQ(f.u32(8), 60u);
    EXPECT_EQ(out.substr(60), std::string("\0a.c\0", 5));
}

// ---- .COD --------------------------------------------------------------------

class CodFile : public CoffFormats {
protected:
    std::string write() {
        std::string out;
        EXPECT_EQ(cod_write(out, "x.cod"), 1);
        EXPECT_EQ(out.size() % 512, 0u);
        return out;
    }
    static std::pair<uint32_t, uint32_t> table(const std::string &out, size_t at) {
        Fields f{out, false};
        return {f.u16(at), f.u16(at + 2)};
    }
    // The line entries (file, flags, line, address) of the line table.
    static std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> lines(const std::string &out) {
        Fields f{out, false};
        std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> v;
        auto [first, last] = table(out, 434);
        for (uint32_t b = first; first && b <= last; ++b)
            for (uint32_t k = 0; k < 85; ++k) {
                size_t e = 512 * size_t{b} + 6 * k;
                if (f.u8(e + 1) || f.u16(e + 2)) v.emplace_back(f.u8(e), f.u8(e + 1), f.u16(e + 2), f.u16(e + 4));
            }
        return v;
    }
};

TEST_F(CodFile, EmptyDatabaseGivesTheDirectoryAlone) {
    run().processor = "QL14D84LONG";
    db_finish();
    const std::string out = write();
    ASSERT_EQ(out.size(), 512u);
    for (size_t at : {426, 430, 434, 443, 447, 462, 466}) EXPECT_EQ(table(out, at), std::make_pair(0u, 0u)) << at;
    EXPECT_EQ(out.substr(256, 6), std::string("\5x.cod", 6));
    EXPECT_EQ(out.substr(350, 6), std::string("\5ZARVO", 6));
    EXPECT_EQ(out.substr(453, 9), std::string("\10QL14D84L", 9));
    EXPECT_EQ(Fields({out, false}).u16(451), 1u);
    InputFile in = bytes(out, "x.cod");
    EXPECT_TRUE(cod_probe(in));
    EXPECT_EQ(cod_read(in), 0);
}

TEST_F(CodFile, MemoryMapAndCodePages) {
    const uint8_t b[4] = {0xA, 0xB, 0xC, 0xD};
    for (uint32_t a : {0x10u, 0x20u, 0x1F0u, 0x30000u, 0x40u}) db_add_data(a, b, a == 0x1F0 ? 4 : 1, 0);
    db_add_data(0x1FE, b, 4, 0);  // across a page end
    db_finish();
    const std::string out = write();
    Fields f{out, false};
    // Six blocks give two map blocks: four entries, then the rest.
    ASSERT_EQ(db().blocks.size(), 6u);
    EXPECT_EQ(table(out, 443), std::make_pair(1u, 2u));
    EXPECT_EQ(f.u16(512), 0x10u);
    EXPECT_EQ(f.u16(512 + 2), 0x10u);
    EXPECT_EQ(f.u16(512 + 4 * 3), 0x1F0u);
    EXPECT_EQ(f.u16(512 + 4 * 3 + 2), 0x1F3u);
    EXPECT_EQ(out.substr(512 + 16, 496), std::string(496, '\0'));
    EXPECT_EQ(f.u16(1024), 0x1FEu);
    // Page 0, page 1 (the piece past 0x200), the page of 0x30000 without an index entry.
    EXPECT_EQ(f.u16(0), 3u);
    EXPECT_EQ(f.u16(2), 4u);
    EXPECT_EQ(out.size(), 512u * 6);
    EXPECT_EQ(f.u8(3 * 512 + 0x10), 0xAu);
    EXPECT_EQ(f.u8(3 * 512 + 0x1FF), 0xBu);
    EXPECT_EQ(f.u8(4 * 512 + 0), 0xCu);
    EXPECT_EQ(f.u8(5 * 512), 0xAu);
    for (int p = 2; p < 128; ++p) EXPECT_EQ(f.u16(2 * p), 0u) << p;
}

// The blocks come in segment order: a page may be left and entered again.
// It is still written once, in address order, with every byte of it.
TEST_F(CodFile, EachPageOnceWithAllItsBytes) {
    const uint32_t one = db_add_segment("one", 0, 0x400, 0, 0), two = db_add_segment("two", 0, 0x400, 0, 0);
    const uint8_t b[2] = {0xA, 0xB};
    db_add_data(0x210, b, 2, one);
    db_add_data(0x10, b, 1, one);
    db_add_data(0x20, b + 1, 1, two);  // page 0 again, after page 1
    db_finish();
    const std::string out = write();
    Fields f{out, false};
    ASSERT_EQ(f.u16(0), 2u);  // after the memory map
    EXPECT_EQ(f.u16(2), 3u);
    EXPECT_EQ(out.size(), 512u * 4);
    EXPECT_EQ(f.u8(2 * 512 + 0x10), 0xAu);
    EXPECT_EQ(f.u8(2 * 512 + 0x20), 0xBu);
    EXPECT_EQ(out.substr(3 * 512 + 0x10, 2), "\x0A\x0B");
}

TEST_F(CodFile, LineTable) {
    const uint32_t code = db_add_segment("CODE", 0, 0x800, 0, 0);
    const uint32_t other = db_add_segment("DATA", 0, 0x100, 0, 0);
    const uint32_t a = db_file_index("a.c"), h = db_file_index("h.h");
    db_add_line(1, 0x10, code, a, 0);
    db_add_line(5, 0x14, code, a, 0);
    db_add_line(6, 0x18, code, a, 0);
    db_add_symbol("_g", 0x19, code, a, 0);
    db_add_line(2, 0x30, other, h, 0);
    db_finish();
    using E = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>;
    const std::vector<E> expected = {
        {0, 0xFF, 0, 0},   {0, 0x80, 1, 0x10}, {0, 0, 1, 0x11},    {0, 0, 1, 0x12},   {0, 0, 1, 0x13},
        {0, 0x90, 2, 0},   {0, 0x90, 3, 0},    {0, 0x90, 4, 0},    {0, 0x80, 5, 0x14}, {0, 0, 5, 0x15},
        {0, 0, 5, 0x16},   {0, 0, 5, 0x17},    {0, 0x80, 6, 0x18},  // a symbol follows: one entry
        {1, 0xFF, 0, 0},   {1, 0x90, 1, 0},  // outside the code segment: no address entries
    };
    std::string out = write();
    EXPECT_EQ(lines(out), expected);
    EXPECT_EQ(table(out, 430).first, table(out, 434).second + 1);
    EXPECT_EQ(out.substr(512 * table(out, 430).first, 4), std::string("\3a.c", 4));
    EXPECT_EQ(out.substr(512 * table(out, 430).first + 64, 4), std::string("\3h.h", 4));

    // Without a segment named CODE: markers and lines without code only.
    SetUp();
    const uint32_t c2 = db_add_segment("TEXT", 0, 0x800, 0, 0);
    const uint32_t b = db_file_index("b.c");
    db_add_line(2, 0x10, c2, b, 0);
    db_add_line(3, 0x12, c2, b, 0);
    db_finish();
    EXPECT_EQ(lines(write()), (std::vector<E>{{0, 0xFF, 0, 0}, {0, 0x90, 1, 0}}));
}

TEST_F(CodFile, SymbolTablesAndLocals) {
    const char *sdb =
        "[p GLOBOPT QEL14 ]\n[d version 1.1 ]\n[d chip QL14D84 ]\n"
        "\"1 m.c\n[v _g `ui 1 e 2 0 ]\n[v _flag `b 1 e 0 0 ]\n[v _buf `[4i 1 e 8 0 ]\n"
        "[v _f `(v 1 e 2 0 ]\n\"2\n{\n[v _a `uc 1 a 1 0 ]\n[v _p `*(v 1 a 2 1 ]\n\"4\n} 0\n";
    for (bool fake : {false, true}) {
        SetUp();
        run().processor = "QL14D84";
        run().sections = {"CODE"};
        run().fake_globals = fake;
        const uint32_t code = db_add_segment("CODE", 0, 0x800, 0, 0);
        const uint32_t bank = db_add_segment("BANK0", 0x20, 0x60, 0x20, 0);
        const uint32_t file = db_file_index("m.c");
        db_add_symbol("_g", 0x20, bank, file, 0);
        db_add_symbol("_flag", 0x10B, bank, file, 0);
        db_add_symbol("_buf", 0x22, bank, file, 0);
        db_add_symbol("_f", 0x10, code, file, 0);
        db_add_symbol("f@a", 0x70, bank, file, 0);
        db_add_symbol("f@p", 0x71, bank, file, 0);
        db_add_symbol("_label_with_a_long_name", 0x12, code, file, 0);
        db_add_symbol("_hidden", 0x13, 0, file, SYM_LOCAL);
        db_add_line(2, 0x10, code, file, 0);
        db_add_line(4, 0x14, code, file, 0);
        debug(sdb);
        db_finish();
        const std::string out = write();
        Fields f{out, false};
        // The short table: globals first, then the symbols no debug entry covers.
        struct Short {
            const char *name;
            uint32_t code, value;
        };
        std::vector<Short> expected = {{"_g", 5, 0x20}, {"_flag", 145 + 3, 0x21}, {"_buf", 14, 0x22},
                                       {"_f", 16, 0x10}, {"_label_with_", 16, 0x12}};
        if (fake) expected[0].code = expected[1].code = expected[2].code = 139;
        auto [sfirst, slast] = table(out, 426);
        ASSERT_EQ(sfirst, slast);
        std::vector<std::tuple<std::string, uint32_t, uint32_t>> got;
        for (size_t i = 0; i < 32; ++i) {
            const size_t e = 512 * size_t{sfirst} + 16 * i;
            if (!f.u8(e)) break;
            got.emplace_back(out.substr(e + 1, f.u8(e)), f.u8(e + 13), f.u16(e + 14));
        }
        for (const Short &s : expected)
            EXPECT_NE(std::find(got.begin(), got.end(), std::make_tuple(std::string(s.name), s.code, s.value)),
                      got.end())
                << fake << s.name;
        for (auto &g : got) EXPECT_NE(std::get<0>(g), "_hidden");  // local, and no -m
        // The long table: a value high byte first, no entry across a block end.
        auto [lfirst, llast] = table(out, 462);
        ASSERT_TRUE(lfirst);
        const size_t l = 512 * size_t{lfirst};
        EXPECT_EQ(out.substr(l, 3), std::string("\2_g", 3));
        EXPECT_EQ(f.u16(l + 3), fake ? 139u : 5u);
        EXPECT_EQ(f.u32be(l + 5), 0x20u);
        std::string all = out.substr(l, 512 * size_t{llast - lfirst + 1});
        EXPECT_NE(all.find("_label_with_a_long_name"), std::string::npos);
        EXPECT_EQ(all.find("_f.f@a") != std::string::npos, fake);
        // The local-variable table, without -f only.
        auto [first, last] = table(out, 447);
        if (fake) {
            EXPECT_EQ(first, 0u);
        } else {
            ASSERT_TRUE(first);
            const size_t b = 512 * size_t{first};
            EXPECT_EQ(out.substr(b, 8), std::string("\7__LOCAL", 8));
            EXPECT_EQ(f.u16(b + 8), 0x20u);   // first address 0x10, doubled
            EXPECT_EQ(f.u16(b + 12), 0x28u);  // last address 0x14, doubled
            EXPECT_EQ(out.substr(b + 16, 3), std::string("\2_f", 3));
            EXPECT_EQ(out.substr(b + 32, 4), "\3f@a");
            EXPECT_EQ(f.u8(b + 32 + 13), 4u);                 // unsigned char
            EXPECT_EQ(f.u8(b + 48 + 13), 31u);                // pointer to function
        }
    }
}

TEST_F(CodFile, StripUnderscoreKeepsLocals) {
    run().strip_underscore = true;
    const uint32_t file = db_file_index("m.c");
    db_add_symbol("_hidden", 0x13, 0, file, SYM_LOCAL);
    db_finish();
    const std::string out = write();
    const size_t e = 512 * size_t{table(out, 426).first};
    EXPECT_EQ(out.substr(e, 7), std::string("\6hidden", 7));
    EXPECT_EQ(uint8_t(out[e + 13]), 139u);  // no segment
}

TEST_F(CodFile, ProbeLooksAtTheDate) {
    std::string dir(512, '\0');
    struct Case {
        std::string date;
        bool ok;
    } cases[] = {{"\7" "15Dec26", true}, {"\7" " 5Jan99", true}, {"\10" "15Dec266", false}, {"\7" "x5Dec26", true},
                 {"\7" "1xDec26", false}, {"\7" "15D3c26", false}};
    for (const Case &c : cases) {
        std::string f = dir;
        f.replace(320, c.date.size(), c.date);
        EXPECT_EQ(cod_probe(bytes(f)), c.ok) << c.date;
    }
    EXPECT_FALSE(cod_probe(bytes(std::string(511, 'x'))));
}

// ---- Damaged inputs ------------------------------------------------------------

using Damage = std::function<void(std::string &)>;
void put32le(std::string &s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
void put32be(std::string &s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * (3 - i)));
}
void put16le(std::string &s, size_t at, uint32_t v) {
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
}

TEST_F(CoffFormats, DamagedCoffGivesMessagesNeverReadsPast) {
    load("qel14", "QEL14");
    std::string base;
    ASSERT_EQ(coff_write(base, "main.cof"), 1);
    Fields f{base, false};
    const uint32_t symptr = f.u32(8), nsyms = f.u32(12), nsections = f.u16(2);
    const size_t strings = symptr + 18 * size_t{nsyms};
    const size_t text = 20 + 40 * (nsections - 1);
    struct Case {
        const char *what;
        Damage damage;
        unsigned message;
    } cases[] = {
        {"short header", [](std::string &s) { s.resize(19); }, 1037},
        {"symbols past the end", [](std::string &s) { put32le(s, 8, 0x7FFFFF00); }, 1037},
        {"entry count that overflows", [](std::string &s) { put32le(s, 12, 0x7FFFFFFF); }, 1037},
        {"string table too long", [&](std::string &s) { put32le(s, strings, 0xFFFFFFF0); }, 1037},
        {"string table too short", [&](std::string &s) { put32le(s, strings, 2); }, 1038},
        {"section headers past the end", [](std::string &s) { put16le(s, 2, 1000); }, 1037},
        {"optional header past the end", [](std::string &s) { put16le(s, 16, 0xFFFF); }, 1037},
        {"data past the end", [&](std::string &s) { put32le(s, text + 20, 0xFFFFFFF0); }, 1037},
        {"lines past the end", [&](std::string &s) { put32le(s, text + 28, 0x7FFFFFF0); }, 1037},
        {"name outside the strings", [&](std::string &s) {
             put32le(s, symptr + 36, 0);  // the first entry after the ".file" entry and its auxiliary
             put32le(s, symptr + 40, 0x10000);
         }, 3607},
        {"file name outside the strings", [&](std::string &s) {
             put32le(s, symptr + 18, 0);
             put32le(s, symptr + 18 + 4, 0xFFFFFFF0);
         }, 3607},
        {"auxiliary past the table", [&](std::string &s) { s[symptr + 18 * (nsyms - 1) + 17] = 1; }, 1039},
    };
    for (const Case &c : cases) {
        std::string bad = base;
        c.damage(bad);
        InputFile in = bytes(bad, "bad.cof");
        db_reset();
        coff::set_variant(0);
        captured_messages().clear();
        if (coff_probe(in)) coff_read(in);
        std::vector<unsigned> m = messages();
        if (std::string(c.what) != "short header") {
            EXPECT_NE(std::find(m.begin(), m.end(), c.message), m.end()) << c.what << ": " << captured_messages();
        }
        captured_messages().clear();
        printed(coff_print, in, 2);
        if (std::string(c.what) != "data past the end") {  // the printer never reads the raw data
            EXPECT_FALSE(messages().empty()) << c.what << " (printer)";
        }
    }
}

TEST_F(CoffFormats, DamagedIcoffGivesMessagesNeverReadsPast) {
    const uint32_t text = db_add_segment("text", 0, 4, 0, 0);
    const uint32_t file = db_file_index("a.c");
    db_add_symbol("_main", 0, text, file, 0);
    db_add_line(3, 0, text, file, 0);
    const uint8_t b[4] = {1, 2, 3, 4};
    db_add_data(0, b, 4, text);
    db_finish();
    std::string base;
    ASSERT_EQ(icoff_write(base, "x.cof"), 1);
    Fields f{base, true};
    const uint32_t symptr = f.u32(8);
    struct Case {
        const char *what;
        Damage damage;
        unsigned message;
        bool printer;
    } cases[] = {
        {"symbols past the end", [](std::string &s) { put32be(s, 8, 0x7FFFFF00); }, 1037, true},
        {"entry count that overflows", [](std::string &s) { put32be(s, 12, 0x7FFFFFFF); }, 1037, true},
        {"section headers past the end", [](std::string &s) { s[2] = 3; }, 1037, true},
        {"data past the end", [](std::string &s) { put32be(s, 20 + 20, 0xFFFFFFF0); }, 1037, false},
        {"lines past the end", [](std::string &s) { put32be(s, 20 + 28, 0x7FFFFFF0); }, 1037, false},
        {"name outside the strings", [&](std::string &s) { put32be(s, symptr + 18, 0x7FFFFFF0); }, 3607, false},
        {"unknown class", [&](std::string &s) { s[symptr + 18 + 16] = 99; }, 633, false},
    };
    for (const Case &c : cases) {
        std::string bad = base;
        c.damage(bad);
        InputFile in = bytes(bad, "bad.cof");
        db_reset();
        icoff::set_variant(0);
        captured_messages().clear();
        if (icoff_probe(in)) icoff_read(in);
        std::vector<unsigned> m = messages();
        EXPECT_NE(std::find(m.begin(), m.end(), c.message), m.end()) << c.what << ": " << captured_messages();
        captured_messages().clear();
        printed(icoff_print, in, 2);
        if (c.printer) {
            EXPECT_FALSE(messages().empty()) << c.what << " (printer)";
        }
    }
    // A file whose first two bytes are zero is neither.
    std::string zero = base;
    zero[0] = zero[1] = 0;
    EXPECT_FALSE(icoff_probe(bytes(zero)));
    EXPECT_FALSE(coff_probe(bytes(zero)));
}

TEST_F(CodFile, DamagedCodListsWhatItCan) {
    const uint32_t code = db_add_segment("CODE", 0, 0x800, 0, 0);
    const uint32_t file = db_file_index("a.c");
    db_add_line(2, 0x10, code, file, 0);
    db_add_symbol("_x", 0x11, code, file, 0);
    const uint8_t b[2] = {1, 2};
    db_add_data(0x10, b, 2, 0);
    db_finish();
    const std::string base = write();
    struct Case {
        const char *what;
        Damage damage;
        unsigned message;
    } cases[] = {
        {"code block past the end", [](std::string &s) { put16le(s, 0, 0xFFFF); }, 618},
        {"table past the end", [](std::string &s) { put16le(s, 426 + 2, 0xFFFF); }, 619},
        {"file index past the names", [](std::string &s) {
             const size_t lines = 512 * size_t(uint8_t(s[434]));
             s[lines + 6] = 9;
         }, 620},
        {"short directory", [](std::string &s) { s.resize(300); }, 1037},
    };
    for (const Case &c : cases) {
        std::string bad = base;
        c.damage(bad);
        captured_messages().clear();
        printed(cod_print, bytes(bad, "bad.cod"), 1);
        std::vector<unsigned> m = messages();
        EXPECT_NE(std::find(m.begin(), m.end(), c.message), m.end()) << c.what << ": " << captured_messages();
    }
}

// ---- Listings of the staged program ----------------------------------------

class CoffListings : public ::testing::Test {
protected:
    qeltest::RunResult dravin(const std::vector<std::string> &args) {
        qeltest::RunOptions o;
        o.cwd = dir_.path();
        o.timeout_seconds = 60;
        o.env_set = {{"SOURCE_DATE_EPOCH", "0"}, {"TZ", "UTC"}};
        std::vector<std::string> all{"--edf=" + (qeltest::stage_bin().parent_path() / "dat" / "en_msgs.txt").string()};
        all.insert(all.end(), args.begin(), args.end());
        return qeltest::run_program(qeltest::stage_program("dravin"), all, o);
    }
    qeltest::ScratchDir dir_;
};

// Each format's listing of each family's program, against its golden text.
TEST_F(CoffListings, GoldenPerFamilyAndFormat) {
    struct Family {
        const char *dir;
        std::vector<std::string> args;
    } families[] = {
        {"qel12", {"-k", "-m", "-PQL12C20,QEL12", "-NCODE,ENTRY,STRING,STRCODE"}},
        {"qel14", {"-k", "-m", "-PQL14D84,QEL14", "-NCONST,CODE,STRCODE,ENTRY,STRING"}},
        {"qel14e", {"-k", "-m", "-PQL14EC13,QEL14E", "-NCONST,CODE,STRCODE,ENTRY,STRING"}},
    };
    const char *formats[][2] = {{"coff", "cof"}, {"icoff", "cof"}, {"cod", "cod"}};
    const bool update = std::getenv("QEL_UPDATE_GOLDEN") != nullptr;
    for (const Family &fam : families) {
        for (const char *ext : {".hex", ".sym", ".sdb"})
            qeltest::write_file(dir_ / (std::string("main") + ext),
                                qeltest::read_file(fs::path(QEL_TEST_DATA) / fam.dir / (std::string("main") + ext)));
        for (const auto &fmt : formats) {
            const std::string what = std::string(fam.dir) + " " + fmt[0];
            std::vector<std::string> args = fam.args;
            args.insert(args.end(), {"main.hex", "main.sym", std::string("-o") + fmt[0]});
            qeltest::RunResult w = dravin(args);
            EXPECT_EQ(w.status, 0) << what << w.err;
            EXPECT_EQ(w.err, "") << what;
            const std::string output = std::string("main.") + fmt[1];
            qeltest::RunResult l = dravin({"-i" + std::string(fmt[0]), "-d", "-v", "-v", output});
            EXPECT_EQ(l.status, 0) << what << l.err;
            const fs::path golden = fs::path(QEL_TEST_DATA) / fam.dir / (std::string("main.") + fmt[0] + ".lst");
            if (update) qeltest::write_file(golden, l.out);
            EXPECT_EQ(l.out, qeltest::read_file(golden)) << what;
            fs::remove(dir_ / output);
        }
    }
}

}  // namespace
