#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "convtest.h"
#include "velcoff.h"

namespace {

struct Sym {
    std::string name;
    uint32_t value;
    int16_t section;
    uint32_t type;
    uint8_t klass;
    uint8_t naux;
    std::vector<uint8_t> aux;
};

// The symbol table of a file in this layout, decoded field by field.
std::vector<Sym> symbols_of(const std::string &file) {
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    const uint32_t symptr = u32(8), nsyms = u32(12);
    const size_t strings = symptr + 20 * size_t{nsyms};
    std::vector<Sym> out;
    for (uint32_t i = 0; i < nsyms; ++i) {
        size_t e = symptr + 20 * size_t{i};
        Sym s;
        if (u32(e) == 0 && u32(e + 4) != 0)
            s.name = std::string(file.c_str() + strings + u32(e + 4));
        else
            s.name = std::string(file.data() + e, strnlen(file.data() + e, 8));
        s.value = u32(e + 8);
        s.section = static_cast<int16_t>(u16(e + 12));
        s.type = u32(e + 14);
        s.klass = uint8_t(file[e + 18]);
        s.naux = uint8_t(file[e + 19]);
        if (s.naux) s.aux.assign(file.begin() + e + 20, file.begin() + e + 40);
        out.push_back(s);
        for (int k = 0; k < s.naux; ++k) out.push_back(Sym{"<aux>", 0, 0, 0, 0, 0, {}});
        i += s.naux;
    }
    return out;
}

class DravinCoff : public ConverterTest {
protected:
    struct Family {
        const char *dir;
        const char *processor;
        std::vector<std::string> rest;
        std::vector<std::string> sections;
    };
    static Family family(const std::string &name) {
        if (name == "qel12") return {"qel12", "QL12C20", {"12C2", "QEL12"}, {"CODE", "ENTRY", "STRING", "STRCODE"}};
        if (name == "qel14e") return {"qel14e", "QL14EC13", {"E0C1", "QEL14E"}, {"CONST", "CODE", "STRCODE", "ENTRY", "STRING"}};
        return {"qel14", "QL14D84", {"14D8", "QEL14"}, {"CONST", "CODE", "STRCODE", "ENTRY", "STRING"}};
    }
    static InputFile file(const std::string &path) {
        InputFile in;
        in.path = path;
        std::string text = qeltest::read_file(path);
        in.bytes.assign(text.begin(), text.end());
        return in;
    }
    // Reads a family's HEX and symbol files (and so its debug file) as the driver does.
    // From `from`, a copy of the family's files, where one is given.
    void load(const std::string &name, bool strip = true, const std::filesystem::path &from = {}) {
        Family f = family(name);
        run().strip_underscore = strip;
        run().processor = f.processor;
        run().processor_list = f.rest;
        run().sections = f.sections;
        run().fake_blocks = true;
        qeltest::CurrentDir cd(from.empty() ? std::string(QEL_TEST_DATA) + "/" + f.dir : from.string());
        ihex_read(file("main.hex"));
        sym_read(file("main.sym"));
        db_finish();
    }
    std::string write() {
        std::string out;
        EXPECT_EQ(velcoff_write(out, "main.cof"), 1);
        return out;
    }
    static const Sym *find(const std::vector<Sym> &syms, const std::string &name, size_t from = 0) {
        for (size_t i = from; i < syms.size(); ++i)
            if (syms[i].name == name) return &syms[i];
        return nullptr;
    }
    static size_t index_of(const std::vector<Sym> &syms, const Sym *s) { return static_cast<size_t>(s - syms.data()); }
    static uint32_t aux16(const Sym *s, size_t at) { return s->aux[at] | s->aux[at + 1] << 8; }
    static uint32_t aux32(const Sym *s, size_t at) { return aux16(s, at) | aux16(s, at + 2) << 16; }
};

TEST_F(DravinCoff, RoundTripKeepsSymbolsLinesAndTypes) {
    load("qel14", false);
    std::map<std::string, uint32_t> before;
    for (auto &s : db().symbols) before[s->name] = s->value;
    const std::string cof = write();
    EXPECT_TRUE(messages().empty()) << captured_messages();

    // Types, as the symbol table holds them.
    std::vector<Sym> syms = symbols_of(cof);
    const Sym *tag = find(syms, "point");
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->klass, 10);
    const uint32_t tag_index = static_cast<uint32_t>(index_of(syms, tag));
    struct TypeCase {
        const char *name;
        uint32_t type;
        uint8_t klass;
        uint32_t aux_tag, aux_size, dim0;
    } types[] = {
        {"_count", 14, 2, 0, 0, 0},                  // uint
        {"_origin", 8, 2, tag_index, 4, 0},          // struct point
        {"_path", 3 << 5 | 8, 2, tag_index, 16, 4},  // array [4] of struct point (through a typedef)
        {"_name", 1 << 5 | 2, 2, 0, 0, 0},           // pointer to const char
        {"_main", 2 << 5 | 1, 2, 0, 0, 0},           // function returning void
        {"main@i", 12, 3, 0, 0, 0},                  // the auto, at its fixed address
        {"main@p", 1 << 5 | 8, 3, tag_index, 4, 0},  // pointer to struct point
    };
    for (const TypeCase &c : types) {
        const Sym *s = find(syms, c.name);
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(s->type, c.type) << c.name;
        EXPECT_EQ(s->klass, c.klass) << c.name;
        if (c.aux_size) {
            ASSERT_EQ(s->naux, 1) << c.name;
            EXPECT_EQ(aux32(s, 0), c.aux_tag) << c.name;
            EXPECT_EQ(aux16(s, 6), c.aux_size) << c.name;
            EXPECT_EQ(aux16(s, 8), c.dim0) << c.name;
        }
    }
    // The tag is written once, before its first use.
    EXPECT_EQ(find(syms, "point", index_of(syms, tag) + 1), nullptr);
    EXPECT_LT(index_of(syms, tag), index_of(syms, find(syms, "_origin")));

    // Read back into a fresh database: the same symbols and lines.
    db_reset();
    captured_messages().clear();
    InputFile in = input(std::vector<uint8_t>(cof.begin(), cof.end()), "main.cof");
    ASSERT_TRUE(velcoff_probe(in));
    EXPECT_EQ(velcoff_read(in), 1);
    db_finish();
    EXPECT_TRUE(messages().empty()) << captured_messages();
    std::set<std::string> names;
    for (auto &s : db().symbols) {
        names.insert(s->name);
        auto it = before.find(s->name);
        if (it != before.end()) {
            EXPECT_EQ(s->value, it->second) << s->name;
        }
    }
    for (const char *n : {"_count", "_origin", "_path", "_name", "_main", "main@i", "main@p", "_shade", "__end_of_main"})
        EXPECT_TRUE(names.count(n)) << n;
    std::set<std::tuple<std::string, uint32_t, uint32_t>> lines;
    for (auto &l : db().lines) lines.emplace(db_file_at(l->file) ? db_file_at(l->file)->name : "", l->line, l->start);
    std::set<std::tuple<std::string, uint32_t, uint32_t>> expected = {
        {"main.c", 10, 0x7F0}, {"main.c", 10, 0x7F1}, {"main.c", 10, 0x7F2}, {"main.c", 10, 0x7F3}, {"main.c", 12, 0x7F4}};
    EXPECT_EQ(lines, expected);
    // The program image comes back whole.
    ASSERT_EQ(db().blocks.size(), 1u);
    EXPECT_EQ(db().blocks[0].address, 0xFE0u);
    EXPECT_EQ(db().blocks[0].length(), 16u);
}

TEST_F(DravinCoff, TwelveBitCoresUseTheEntryAddressAndGroupBits) {
    load("qel12");
    std::vector<Sym> syms = symbols_of(write());
    EXPECT_TRUE(messages().empty()) << captured_messages();
    // The declaration's entry and the .bf take the entry_ address; the function's own
    // second entry keeps its address.
    const Sym *first = find(syms, "tick");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value, 2u);
    const Sym *bf = find(syms, ".bf");
    EXPECT_EQ(bf->value, 2u);
    EXPECT_EQ(find(syms, ".ef")->value, 0x13u);
    // A local static found under the function's name.
    EXPECT_TRUE(find(syms, "tick@count"));
    // Bits: two at one address share a member, a gap gets a filler.
    const Sym *merged = find(syms, "busy/ready");
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->klass, 18);
    const Sym *filler = find(syms, "-");
    ASSERT_TRUE(filler);
    EXPECT_EQ(filler->value, 1u);
    EXPECT_EQ(aux16(filler, 6), 2u);
    EXPECT_EQ(find(syms, "done")->value, 3u);
    const Sym *group = find(syms, "_ticksbits");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->value, 0xCu);
}

TEST_F(DravinCoff, NestedStructuresAndArrays) {
    load("qel14e");
    std::vector<Sym> syms = symbols_of(write());
    EXPECT_TRUE(messages().empty()) << captured_messages();
    const Sym *outer = find(syms, "outer");
    const Sym *inner = find(syms, "inner");
    ASSERT_TRUE(outer && inner);
    EXPECT_LT(outer, inner);  // the structure used inside comes after the outer one
    const Sym *in = find(syms, "in");
    EXPECT_EQ(aux32(in, 0), index_of(syms, inner));  // patched once the inner tag is written
    const Sym *mode = find(syms, "mode");
    EXPECT_EQ(mode->klass, 18);
    EXPECT_EQ(mode->value, 4u * 8 + 2);
    EXPECT_EQ(aux16(mode, 6), 3u);
    const Sym *ptrs = find(syms, "ptrs");
    EXPECT_EQ(ptrs->type, (1u << 3 | 3u) << 5 | 2u);  // array (outermost) of pointer to char
    EXPECT_EQ(aux16(ptrs, 6), 8u);
    const Sym *grid = find(syms, "grid");
    EXPECT_EQ(aux16(grid, 6), 30u);
    EXPECT_EQ(aux16(grid, 8), 6u);
    EXPECT_EQ(find(syms, "speed")->type, 6u);  // a 3-byte float
    EXPECT_EQ(find(syms, "run@n")->klass, 3);
}

TEST_F(DravinCoff, TargetParameters) {
    struct Case {
        std::string processor;
        std::vector<std::string> rest;
        bool sections;
        int result;
        std::vector<unsigned> messages;
        uint32_t rom, unit;
    } cases[] = {
        {"", {}, true, kNoOutput, {600}, 0, 0},
        {"QL14D84", {"XYZ"}, true, kNoOutput, {600}, 0, 0},
        {"QL14D84", {"14D8", "QEL15"}, true, kNoOutput, {600}, 0, 0},
        {"QL14D84", {"14D8", "QEL14E"}, true, 1, {}, 14, 2},
        {"QL14D84", {"14D8", "QEL18"}, true, 1, {}, 8, 1},
        {"Q8xx", {}, false, 1, {599}, 8, 1},
        {"QL14D84", {}, true, 1, {}, 0, 2},
    };
    for (const Case &c : cases) {
        SetUp();
        run().processor = c.processor;
        run().processor_list = c.rest;
        if (c.sections) run().sections = {"CODE"};
        std::string out;
        EXPECT_EQ(velcoff_write(out, "x.cof"), c.result) << c.processor;
        EXPECT_EQ(messages(), c.messages) << c.processor;
        if (c.result == 1) {
            ASSERT_GE(out.size(), 38u);
            EXPECT_EQ(uint8_t(out[30]), c.rom) << c.processor;
            EXPECT_EQ(velcoff::target().program_unit, c.unit) << c.processor;
        } else {
            EXPECT_TRUE(out.empty());
        }
    }
}

TEST_F(DravinCoff, LongNamesShareTheStringTable) {
    run().processor = "QL14D84";
    run().sections = {"CODE"};
    db_add_segment("exactly8", 0, 1, 0, 0);
    db_add_segment("ninechars", 0, 1, 0, 0);
    db_add_segment("ninechars", 0, 1, 0, 0);
    db_finish();
    std::string out;
    velcoff_write(out, "x.cof");
    // Section headers: ABS, exactly8 inline, ninechars and ninechars.1 in the table.
    EXPECT_EQ(out.substr(38 + 40, 8), "exactly8");
    EXPECT_EQ(out.substr(38 + 80, 4), std::string(4, '\0'));
    const size_t strings = out.size() - (4 + 10 + 12);
    EXPECT_EQ(out.substr(strings + 4), std::string("ninechars\0ninechars.1\0", 22));
}

TEST_F(DravinCoff, ASourceFileWithoutEntriesLeavesNoFileEntry) {
    run().processor = "QL14D84";
    run().sections = {"CODE"};
    db_add_symbol("_x", 0x20, 0, 0, 0);
    qeltest::write_file(dir_ / "m.sdb",
                        "[p GLOBOPT QEL14 ]\n\"1 a.c\n\"1 b.h\n[v _x `i 1 e 2 0 ]\n\"5 a.c\n\"6 c.h\n");
    ASSERT_TRUE(sdb_read((dir_ / "m.obj").string()));
    db_finish();
    std::string out;
    velcoff_write(out, "x.cof");
    std::vector<std::string> seq;
    for (const Sym &s : symbols_of(out))
        if (s.name == ".file" || s.name == ".eof" || s.name == "_x") seq.push_back(s.name);
    // a.c has no entries before b.h: its .file goes; b.h holds _x; a.c again has none before c.h.
    EXPECT_EQ(seq, (std::vector<std::string>{".file", "_x", ".eof", ".file", ".eof"}));
}

// A debug file names a source again after its functions, with nothing under
// it before the next source (the C library's list of the declarations it
// holds): the line numbers keep to the source of their function.
TEST_F(DravinCoff, LinesKeepTheirFileWhenTheFileIsNamedAgainEmpty) {
    for (const char *name : {"main.hex", "main.sym", "main.sdb"})
        std::filesystem::copy_file(std::string(QEL_TEST_DATA) + "/qel14/" + name, dir_ / name);
    qeltest::write_file(dir_ / "main.sdb", qeltest::read_file(dir_ / "main.sdb") + "\"1 other.h\n\"20 main.c\n\"3 other.c\n");
    load("qel14", false, dir_.path());
    const std::string cof = write();
    db_reset();
    captured_messages().clear();
    InputFile in = input(std::vector<uint8_t>(cof.begin(), cof.end()), "main.cof");
    EXPECT_EQ(velcoff_read(in), 1);
    db_finish();
    std::set<std::string> files;
    for (auto &l : db().lines) files.insert(db_file_at(l->file) ? db_file_at(l->file)->name : "");
    EXPECT_EQ(files, std::set<std::string>{"main.c"});
}

class DravinCoffDamage : public DravinCoff {
protected:
    std::string good() {
        load("qel14", false);
        std::string cof = write();
        db_reset();
        captured_messages().clear();
        return cof;
    }
    static void put32(std::string &s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
    }
    static void put16(std::string &s, size_t at, uint32_t v) {
        for (int i = 0; i < 2; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
    }
};

TEST_F(DravinCoffDamage, TablesOutsideTheFileAreReportedByReaderAndPrinter) {
    const std::string base = good();
    const uint32_t symptr = uint8_t(base[8]) | uint8_t(base[9]) << 8;
    const size_t strings = symptr + 20 * size_t{uint8_t(base[12])};
    const size_t last_section = 38 + 40 * 5;
    struct Case {
        const char *what;
        std::function<void(std::string &)> damage;
        unsigned message;
        bool printer = true;  // the printer reads the same table (it never reads the raw data)
    } cases[] = {
        {"short header", [](std::string &s) { s.resize(12); }, 1037},
        {"short optional header", [](std::string &s) { s.resize(30); }, 1037},
        {"symbols past the end", [](std::string &s) { put32(s, 8, 0x7FFFFF00); }, 1037},
        {"huge entry count", [](std::string &s) { put32(s, 12, 0x7FFFFFFF); }, 1037},
        {"string table too long", [&](std::string &s) { put32(s, strings, 0xFFFFFFF0); }, 1037},
        {"string table too short", [&](std::string &s) { put32(s, strings, 2); }, 1038},
        {"section headers past the end", [](std::string &s) { put16(s, 2, 1000); }, 1037},
        {"data past the end", [&](std::string &s) { put32(s, last_section + 20, 0x7FFFFFF0); }, 1037, false},
        {"lines past the end", [&](std::string &s) { put32(s, last_section + 28, 0x7FFFFFF0); }, 1037},
        {"name outside the strings", [&](std::string &s) {
             put32(s, symptr + 40, 0);  // the entry after the ".file" entry and its auxiliary
             put32(s, symptr + 44, 0x10000);
         }, 3607},
        {"auxiliary past the table", [&](std::string &s) { s[symptr + 20 * (uint8_t(base[12]) - 1) + 19] = 1; }, 1039},
    };
    for (const Case &c : cases) {
        std::string bad = base;
        c.damage(bad);
        InputFile in = input(std::vector<uint8_t>(bad.begin(), bad.end()), "bad.cof");
        db_reset();
        captured_messages().clear();
        velcoff_read(in);
        std::vector<unsigned> m = messages();
        EXPECT_TRUE(std::find(m.begin(), m.end(), c.message) != m.end()) << c.what << ": " << captured_messages();
        captured_messages().clear();
        run().verbose = 2;
        {
            StdoutToFile quiet((dir_ / "listing").string());
            velcoff_print(in);
        }
        run().verbose = 0;
        if (c.printer) {
            EXPECT_FALSE(messages().empty()) << c.what << " (printer)";
        }
    }
}

}  // namespace
