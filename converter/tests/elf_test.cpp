// The ELF file with its DWARF sections: what independent readers make of it,
// the back-ends, the DWARF made from the scope tree, and the listing of good
// and damaged files.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "convtest.h"
#include "elf.h"

namespace {

namespace fs = std::filesystem;

using qeltest::host_tool;

// Standard output goes to a string while the object lives.
class CaptureStdout {
public:
    explicit CaptureStdout(const fs::path &file) : file_(file) {
        std::fflush(stdout);
        saved_ = dup(1);
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        close(fd);
    }
    std::string text() {
        std::fflush(stdout);
        return qeltest::read_file(file_);
    }
    ~CaptureStdout() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    fs::path file_;
    int saved_;
};

uint32_t le16(const std::string &b, size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }
uint32_t le32(const std::string &b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
void set32(std::string &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
void set16(std::string &b, size_t at, uint32_t v) {
    b[at] = static_cast<char>(v);
    b[at + 1] = static_cast<char>(v >> 8);
}

// The section headers of a little-endian file, by name.
struct Sections {
    struct Header {
        uint32_t index, type, flags, addr, offset, size, link, info, entsize;
    };
    std::map<std::string, Header> by_name;
    explicit Sections(const std::string &f) {
        const uint32_t shoff = le32(f, 32), shnum = le16(f, 48), shstrndx = le16(f, 50);
        const uint32_t names = le32(f, shoff + 40 * shstrndx + 16);
        for (uint32_t i = 0; i < shnum; ++i) {
            size_t h = shoff + 40 * size_t{i};
            std::string name(f.c_str() + names + le32(f, h));
            by_name[name] = {i, le32(f, h + 4), le32(f, h + 8), le32(f, h + 12), le32(f, h + 16), le32(f, h + 20),
                             le32(f, h + 24), le32(f, h + 28), le32(f, h + 36)};
        }
    }
    const Header &operator[](const std::string &n) const { return by_name.at(n); }
};

class ElfTest : public ConverterTest {
protected:
    // Reads the symbol and HEX files of a directory (and so its debug files) as the driver does.
    void load_dir(const fs::path &dir, const std::string &sym = "main.sym", const std::string &hex = "main.hex") {
        run().fake_blocks = true;
        qeltest::CurrentDir cd(dir);
        if (fs::exists(dir / hex)) ihex_read(file(dir / hex));
        sym_read(file(dir / sym));
        db_finish();
    }
    void load_family(const std::string &family, const std::string &processor) {
        run().processor = processor;
        load_dir(fs::path(QEL_TEST_DATA) / family);
    }
    static InputFile file(const fs::path &path) {
        InputFile in;
        in.path = path.string();
        std::string text = qeltest::read_file(path);
        in.bytes.assign(text.begin(), text.end());
        return in;
    }
    // Writes the database as ELF into the scratch directory; the file's path.
    fs::path write(const std::string &name = "out.elf") {
        std::string out;
        EXPECT_EQ(elf_write(out, name), 1);
        fs::path p = dir_ / name;
        qeltest::write_file(p, out);
        return p;
    }
    // Both independent readers take the file without a complaint.
    void expect_readers_accept(const fs::path &p) {
        fs::path readelf = host_tool("readelf"), dwarfdump = host_tool("llvm-dwarfdump");
        if (readelf.empty() || dwarfdump.empty()) GTEST_SKIP() << "readelf (binutils) or llvm-dwarfdump (llvm) is not installed";
        qeltest::RunResult r = qeltest::run_program(readelf, {"-a", "-w", p.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << p;
        qeltest::RunResult v = qeltest::run_program(dwarfdump, {"--verify", p.string()});
        EXPECT_EQ(v.status, 0) << v.out << v.err;
        EXPECT_NE(v.out.find("No errors."), std::string::npos) << v.out;
        EXPECT_EQ(v.err.find("error"), std::string::npos) << v.err;
        EXPECT_EQ(v.err.find("warning"), std::string::npos) << v.err;
    }
    std::string dwarfdump(const fs::path &p, const std::string &what) {
        fs::path tool = host_tool("llvm-dwarfdump");
        if (tool.empty()) return {};
        qeltest::RunResult r = qeltest::run_program(tool, {what, p.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
    // The listing of a file as `dravin -d` prints it.
    std::string listing(const std::string &bytes, bool expect_ok = true) {
        InputFile in = input(std::vector<uint8_t>(bytes.begin(), bytes.end()), "in.elf");
        CaptureStdout cap(dir_ / "listing.txt");
        bool ok = elf_list(in);
        if (expect_ok) {
            EXPECT_TRUE(ok);
        }
        return cap.text();
    }
};

// The rows of `llvm-dwarfdump --debug-line`: (address, line), end rows aside.
std::set<std::pair<uint32_t, uint32_t>> line_rows(const std::string &dump) {
    std::set<std::pair<uint32_t, uint32_t>> rows;
    std::regex row(R"re(^0x([0-9a-f]+)\s+(\d+)\s+\d+\s+\d+\s+\d+\s+\d+\s+(.*)$)re");
    std::istringstream in(dump);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_match(line, m, row) && m[3].str().find("end_sequence") == std::string::npos)
            rows.emplace(static_cast<uint32_t>(std::stoul(m[1], nullptr, 16)), static_cast<uint32_t>(std::stoul(m[2])));
    return rows;
}

// The variables and parameters of `llvm-dwarfdump --debug-info` with their
// locations: an address, or an offset from the frame base.
std::map<std::string, uint32_t> variables(const std::string &dump) {
    std::map<std::string, uint32_t> out;
    std::istringstream in(dump);
    std::string line, name;
    bool inside = false;
    std::smatch m;
    const std::regex tag(R"re(DW_TAG_(variable|formal_parameter)$)re"), any_tag(R"re(DW_TAG_)re"),
        name_re(R"re(DW_AT_name\s+\("([^"]*)"\))re"), loc(R"re(DW_AT_location\s+\(DW_OP_(addr 0x|fbreg \+)([0-9a-f]+)\))re");
    while (std::getline(in, line)) {
        if (std::regex_search(line, any_tag)) inside = std::regex_search(line, tag);
        if (!inside) continue;
        if (std::regex_search(line, m, name_re)) name = m[1];
        if (std::regex_search(line, m, loc))
            out[name] = static_cast<uint32_t>(std::stoul(m[2], nullptr, m[1].str()[0] == 'a' ? 16 : 10));
    }
    return out;
}

TEST_F(ElfTest, LineTableAndVariablesMatchTheDatabasePerFamily) {
    struct Case {
        const char *family, *processor;
        std::vector<std::string> variables;
    } cases[] = {
        {"qel12", "QL12C20", {"_ticks", "_ready", "_busy", "_done", "tick@count"}},
        {"qel14", "QL14D84", {"_count", "_origin", "_path", "_flag", "_name", "main@i", "main@p"}},
        {"qel14e", "QL14EC13", {"_table", "_ptrs", "_grid", "_speed", "run@n", "run@k"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        db_reset();
        debuginfo_reset();
        load_family(c.family, c.processor);
        const fs::path p = write(std::string(c.family) + ".elf");
        expect_readers_accept(p);
        if (HasFatalFailure() || IsSkipped()) return;

        std::set<std::pair<uint32_t, uint32_t>> expected;
        for (auto &l : db().lines) expected.emplace(l->start, l->line);
        EXPECT_EQ(line_rows(dwarfdump(p, "--debug-line")), expected);

        std::map<std::string, uint32_t> found = variables(dwarfdump(p, "--debug-info"));
        std::set<std::string> names;
        for (const auto &[name, where] : found) {
            names.insert(name);
            const SymbolEntry *s = db_symbol(name);
            ASSERT_TRUE(s) << name;
            EXPECT_EQ(where, s->value) << name;
        }
        EXPECT_EQ(names, std::set<std::string>(c.variables.begin(), c.variables.end()));
    }
}

TEST_F(ElfTest, BackendsByProcessorName) {
    // The fixture's text segment holds the function _main at word 7F0, byte
    // FE0. With the program classes named (-n) and a 14-bit core (QEL14),
    // code symbols count bytes like the sections; without them, a symbol
    // keeps its value and lies in no section.
    struct Case {
        const char *what;
        std::string processor;
        std::vector<std::string> rest, sections;
        bool big;
        uint32_t machine, flags, debug_type, text_flags, text_addr;
        uint8_t main_other;
        uint32_t main_value;
        bool main_in_text;
    } cases[] = {
        {"no name", "", {}, {}, false, 0, 0, 1, 6, 0xFE0, 0, 0x7F0, false},
        {"unknown name", "QL14D84", {"QEL14"}, {"CODE"}, false, 0, 0, 1, 6, 0xFE0, 0, 0xFE0, true},
        {"later name of the list", "QL14D84", {"QEL32MX"}, {}, false, 8, 0, 0x7000001E, 6, 0xFE0, 0xF0, 0x7F0, false},
        {"machine 118 with the program space named", "dsQEL30F", {}, {"CODE"}, false, 118, 5, 1, 6, 0x7F0, 0, 0x7F0,
         true},
        {"machine 118 without names", "dsQEL30F", {}, {}, false, 118, 5, 1, 3, 0xFE0, 0, 0x7F0, false},
        {"big-endian", "", {}, {}, true, 0, 0, 1, 6, 0xFE0, 0, 0x7F0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db_reset();
        debuginfo_reset();
        run_reset();
        run().processor = c.processor;
        run().processor_list = c.rest;
        run().sections = c.sections;
        load_dir(fs::path(QEL_TEST_DATA) / "qel14");
        for (auto &ps : db().psects) ps->init = 1;  // the MIPS back-end marks symbols of initialised psects
        bo_set(c.big ? 1 : 0);
        std::string out;
        ASSERT_EQ(elf_write(out, "x.elf"), 1);
        bo_set(0);
        EXPECT_EQ(uint8_t(out[5]), c.big ? 2 : 1);
        const fs::path p = dir_ / "x.elf";
        qeltest::write_file(p, out);
        expect_readers_accept(p);
        if (c.big) continue;  // the fields below are read little-endian
        EXPECT_EQ(le16(out, 18), c.machine);
        EXPECT_EQ(le32(out, 36), c.flags);
        Sections s(out);
        EXPECT_EQ(s[".debug_info"].type, c.debug_type);
        EXPECT_EQ(s[".debug_line"].type, c.debug_type);
        EXPECT_EQ(s["text"].flags, c.text_flags);
        EXPECT_EQ(s["text"].addr, c.text_addr);
        EXPECT_EQ(s["text"].size, 0x10u);  // the bytes the image holds, never divided
        EXPECT_EQ(s["bss"].flags, 3u);
        // _main: the first global symbol.
        const Sections::Header &symtab = s[".symtab"];
        EXPECT_EQ(symtab.link, s[".strtab"].index);
        bool seen = false;
        for (uint32_t i = 1; i < symtab.size / 16; ++i) {
            size_t e = symtab.offset + 16 * i;
            std::string name(out.c_str() + s[".strtab"].offset + le32(out, e));
            if (name != "_main") continue;
            seen = true;
            EXPECT_EQ(le32(out, e + 4), c.main_value);
            EXPECT_EQ(uint8_t(out[e + 12]), 0x12);  // global function
            EXPECT_EQ(uint8_t(out[e + 13]), c.main_other);
            EXPECT_EQ(le16(out, e + 14), c.main_in_text ? s["text"].index : elf::SHN_ABS);
        }
        EXPECT_TRUE(seen);
    }
}

// A database without debug information: data blocks with a gap, an empty
// segment, local and absolute symbols.
TEST_F(ElfTest, SegmentsDataAndSymbolsWithoutDebugInformation) {
    const uint32_t code = db_add_segment("CODE", 0, 0, 0, 1);
    const uint32_t data = db_add_segment("DATA", 0, 0, 0, 2);
    db_add_segment("text", 0x100, 0x20, 0x100, code);
    db_add_segment("empty", 0x300, 0, 0x300, data);
    db_add_segment("bss", 0x40, 0x10, 0x40, data);
    const uint8_t a[] = {1, 2, 3, 4}, b[] = {5, 6};
    db_add_data(0x100, a, 4, 0);
    db_add_data(0x108, b, 2, 0);
    const uint32_t f = db_file_index("x.obj");
    db_add_symbol("_start", 0x100, code, f, 0);
    db_add_symbol("loc", 0x104, code, f, SYM_LOCAL);
    db_add_symbol("_v", 0x40, data, f, 0);
    db_add_symbol("abs", 0x1234, 0, f, SYM_ABSOLUTE);
    // Data memory reuses the numbers of program memory: a data symbol whose
    // value text's range holds is in no section of its own class.
    db_add_symbol("_w", 0x104, data, f, 0);
    db().start_address = 0x100;
    db_finish();
    const fs::path p = write();
    const std::string out = qeltest::read_file(p);
    expect_readers_accept(p);
    Sections s(out);
    EXPECT_EQ(s.by_name.count(".debug_info"), 0u);
    EXPECT_EQ(le32(out, 24), 0x100u);
    EXPECT_EQ(s["text"].type, elf::SHT_PROGBITS);
    EXPECT_EQ(s["text"].flags, 6u);
    EXPECT_EQ(out.substr(s["text"].offset, 10), std::string("\1\2\3\4\0\0\0\0\5\6", 10));
    EXPECT_EQ(s["empty"].type, elf::SHT_NOBITS);
    EXPECT_EQ(s["bss"].type, elf::SHT_NOBITS);
    // Program headers: text and bss, not the empty segment.
    ASSERT_EQ(le16(out, 44), 2u);
    const uint32_t ph = le32(out, 28);
    EXPECT_EQ(le32(out, ph), 1u);
    EXPECT_EQ(le32(out, ph + 16), 10u);    // file size: up to the last byte written
    EXPECT_EQ(le32(out, ph + 20), 0x20u);  // memory size
    // The section's size is that of its bytes in the file: the next one's follow them.
    EXPECT_EQ(s["text"].size, 10u);
    EXPECT_EQ(s["bss"].offset, s["text"].offset + 10);
    // Local symbols first: sh_info counts them and the null entry.
    const Sections::Header &symtab = s[".symtab"];
    EXPECT_EQ(symtab.info, 2u);
    std::vector<std::pair<std::string, uint32_t>> syms;
    for (uint32_t i = 1; i < symtab.size / 16; ++i) {
        size_t e = symtab.offset + 16 * i;
        syms.emplace_back(out.c_str() + s[".strtab"].offset + le32(out, e), le16(out, e + 14));
    }
    std::vector<std::pair<std::string, uint32_t>> expected = {
        {"loc", s["text"].index}, {"_start", s["text"].index}, {"_v", s["bss"].index}, {"abs", 0xFFF1}, {"_w", 0xFFF1}};
    EXPECT_EQ(syms, expected);
}

// Data far beyond the start of its segment would make a file of gigabytes.
TEST_F(ElfTest, AFileTooLargeIsRefused) {
    const uint32_t code = db_add_segment("CODE", 0, 0, 0, 1);
    db_add_segment("text", 0, 0xF0000000, 0, code);
    const uint8_t a[] = {1, 2, 3, 4};
    db_add_data(0xE0000000, a, 4, 0);
    db_finish();
    std::string out;
    EXPECT_EQ(elf_write(out, "big.elf"), kNoOutput);
    EXPECT_EQ(messages(), std::vector<unsigned>{3635});
    EXPECT_TRUE(out.empty());
}

// The DWARF of a hand-made program: a structure that points to itself, a
// bit-field, a unit per module with its own base types, a function without an
// end symbol, two source files.
TEST_F(ElfTest, DwarfTypesUnitsAndLines) {
    qeltest::write_file(dir_ / "a.sdb",
                        "[p GLOBOPT QEL14 ]\n"
                        "\"1 src/a.c\n"
                        "[s S1 node 4 `*S1 1 next 1 0 `uc 1 flags 1 1 :3:2\n`i 1 v 2 2 ]\n"
                        "[v _head `S1 1 e 3 0 ]\n"
                        "\"4\n"
                        "[v _f `(i 1 e 0 0 ]\n"
                        "{\n\"5\n[v _x `i 1 p 2 0 ]\n\"1 inc/b.c\n\"6\n}\n");
    qeltest::write_file(dir_ / "c.sdb", "[p GLOBOPT QEL14 ]\n\"2 c.c\n[v _n `i 1 e 2 0 ]\n");
    qeltest::write_file(dir_ / "p.sym",
                        "_head 20 0 BANK0\n_f 100 0 CODE\n_n 30 0 BANK0\n"
                        "%segments\ntext 100 1FF CODE 100\nbss 20 3F BANK0 20\n"
                        "%locals\na.obj\nsrc/a.c\nf@x 40 0 BANK0\n5 100 0 CODE\ninc/b.c\n6 104 0 CODE\n6 106 0 CODE\n7 108 0 CODE\n"
                        "c.obj\nc.c\n");
    run().processor = "QL14D84";
    load_dir(dir_.path(), "p.sym");
    const fs::path p = write();
    expect_readers_accept(p);
    const std::string info = dwarfdump(p, "--debug-info");
    if (info.empty()) GTEST_SKIP() << "llvm-dwarfdump (llvm) is not installed";
    // The pointer member refers to the structure that holds it.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"re(0x([0-9a-f]+):\s+DW_TAG_structure_type)re")));
    const std::string node = m[1];
    EXPECT_TRUE(std::regex_search(info, std::regex("DW_TAG_pointer_type\\s+DW_AT_type\\s+\\(0x" + node + " \"node\"\\)")))
        << info;
    // flags: 3 bits from bit 2 of one byte have 3 bits to their left.
    EXPECT_TRUE(std::regex_search(
        info, std::regex(R"re("flags"\)\s+DW_AT_type[^\n]*\n\s+DW_AT_byte_size\s+\(0x01\)\s+DW_AT_bit_size\s+\(0x03\)\s+DW_AT_bit_offset\s+\(0x03\))re")))
        << info;
    // Each unit has its own int; every unit's references stay inside it.
    const std::regex int_name(R"re(DW_AT_name\s+\("int"\))re");
    EXPECT_EQ(std::distance(std::sregex_iterator(info.begin(), info.end(), int_name), std::sregex_iterator()), 2);
    // The parameter of the compiled stack has its fixed address; no frame.
    EXPECT_TRUE(std::regex_search(info, std::regex(R"re("f@x"\)[\s\S]*?DW_AT_location\s+\(DW_OP_addr 0x40\))re")))
        << info;
    EXPECT_EQ(info.find("DW_AT_frame_base"), std::string::npos);
    // No end symbol: the function covers one address.
    EXPECT_TRUE(std::regex_search(info, std::regex(R"re("_f"\)[\s\S]*?DW_AT_low_pc\s+\(0x0100\)\s+DW_AT_high_pc\s+\(0x0101\))re")))
        << info;
    const std::string lines = dwarfdump(p, "--debug-line");
    EXPECT_NE(lines.find("\"a.c\""), std::string::npos);
    EXPECT_NE(lines.find("\"b.c\""), std::string::npos);
    EXPECT_NE(lines.find("include_directories[  1] = \"src\""), std::string::npos) << lines;
    // A row that repeats the line before it ends the sequence there; the next
    // row starts a new one.
    std::set<std::pair<uint32_t, uint32_t>> expected = {{0x100, 5}, {0x104, 6}, {0x108, 7}};
    EXPECT_EQ(line_rows(lines), expected);
    EXPECT_TRUE(std::regex_search(lines, std::regex(R"re(0x0000000000000106\s+6\s+0\s+2\s+0\s+0\s+is_stmt end_sequence)re")))
        << lines;
}

// A structure whose entry is longer than any fixed buffer is written whole.
// Structures that refer to themselves through an array, a function's result
// and qualifiers: every reference names the structure once it is built.
TEST_F(ElfTest, TypesThatReferToAStructureStillBeingBuilt) {
    qeltest::write_file(dir_ / "a.sdb",
                        "[p GLOBOPT QEL14 ]\n"
                        "\"1 a.c\n"
                        "[s S1 node 4 `*[3]S1 1 rows 2 0 `*(S1 1 make 2 2 ]\n"
                        "[s S2 vol 2 `*VS2 1 next 2 0 ]\n"
                        "[s S3 banked 2 `*XS3 1 next 2 0 ]\n"
                        "[v _a `S1 1 e 4 0 ]\n[v _b `S2 1 e 2 0 ]\n[v _c `S3 1 e 2 0 ]\n");
    qeltest::write_file(dir_ / "p.sym", "_a 20 0 BANK0\n_b 24 0 BANK0\n_c 26 0 BANK0\n%locals\na.obj\na.c\n");
    run().processor = "QL14D84";
    load_dir(dir_.path(), "p.sym");
    const fs::path p = write();
    expect_readers_accept(p);
    const std::string info = dwarfdump(p, "--debug-info");
    if (info.empty()) GTEST_SKIP() << "llvm-dwarfdump (llvm) is not installed";
    EXPECT_EQ(info.find("0xffffffff"), std::string::npos) << info;
    std::map<std::string, std::string> at;  // structure name -> its offset
    const std::regex structure(R"re(0x([0-9a-f]+):\s+DW_TAG_structure_type\s+DW_AT_sibling[^\n]*\n\s+DW_AT_name\s+\("(\w+)"\))re");
    for (auto it = std::sregex_iterator(info.begin(), info.end(), structure); it != std::sregex_iterator(); ++it)
        at[(*it)[2]] = (*it)[1];
    ASSERT_EQ(at.size(), 3u) << info;
    for (const char *tag : {"DW_TAG_array_type\\s+DW_AT_sibling[^\\n]*\\n\\s+DW_AT_type", "DW_TAG_subroutine_type\\s+DW_AT_type"})
        EXPECT_TRUE(std::regex_search(info, std::regex(std::string(tag) + "\\s+\\(0x" + at["node"] + " \"node\"\\)"))) << tag << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("DW_TAG_volatile_type\\s+DW_AT_type\\s+\\(0x" + at["vol"] + " \"vol\"\\)")))
        << info;
    // A qualifier DWARF has no DIE for (a bank) stands for the structure itself.
    EXPECT_TRUE(std::regex_search(info, std::regex("DW_TAG_pointer_type\\s+DW_AT_type\\s+\\(0x" + at["banked"] + " \"banked\"\\)")))
        << info;
}

TEST_F(ElfTest, AStructureOfManyMembersIsWrittenWhole) {
    std::string sdb = "[p GLOBOPT QEL14 ]\n\"1 big.c\n[s S1 big 200";
    for (int i = 0; i < 200; ++i) sdb += fmt(" `uc 1 a_rather_long_member_name_%d 1 %d", i, i);
    sdb += " ]\n[v _big `S1 1 e 200 0 ]\n";
    qeltest::write_file(dir_ / "big.sdb", sdb);
    qeltest::write_file(dir_ / "p.sym", "_big 20 0 BANK0\n%segments\nbss 20 EF BANK0 20\n%locals\nbig.obj\nbig.c\n");
    run().processor = "QL14D84";
    load_dir(dir_.path(), "p.sym");
    const fs::path p = write();
    EXPECT_TRUE(messages().empty()) << captured_messages();
    expect_readers_accept(p);
    const std::string info = dwarfdump(p, "--debug-info");
    if (info.empty()) GTEST_SKIP() << "llvm-dwarfdump (llvm) is not installed";
    const std::regex member(R"re(DW_TAG_member)re");
    EXPECT_EQ(std::distance(std::sregex_iterator(info.begin(), info.end(), member), std::sregex_iterator()), 200);
    EXPECT_NE(info.find("a_rather_long_member_name_199"), std::string::npos);
}

TEST_F(ElfTest, ListingOfAWrittenFile) {
    run().processor = "QL14EC13";
    load_dir(fs::path(QEL_TEST_DATA) / "qel14e");
    std::string out;
    ASSERT_EQ(elf_write(out, "x.elf"), 1);
    const char *tz = std::getenv("TZ");
    std::string saved = tz ? tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    for (int verbose : {0, 1, 3}) {
        SCOPED_TRACE(verbose);
        run().verbose = verbose;
        captured_messages().clear();
        const std::string text = listing(out);
        EXPECT_TRUE(messages().empty()) << captured_messages();
        EXPECT_NE(text.find("\tClass:   \t32-bit objects"), std::string::npos);
        EXPECT_NE(text.find("\tMachine:\tNo machine"), std::string::npos);
        if (verbose < 2) {
            EXPECT_NE(text.find("0001  text                 Program data                   00000200 0000000C 00000000 ALLOC EXECINSTR"),
                      std::string::npos)
                << text;
        }
        EXPECT_EQ(text.find("Symbol Table") != std::string::npos, verbose >= 1);
        EXPECT_EQ(text.find("No string table (from .debug_str)") != std::string::npos, verbose >= 1);
        EXPECT_NE(text.find("Abbreviation table (.debug_abbrev):"), std::string::npos);
        EXPECT_NE(text.find("+subprogram (") , std::string::npos);
        EXPECT_NE(text.find("   name[string] = \"_run\"\n"), std::string::npos) << text;
        EXPECT_NE(text.find("    1.  \"prog.c\"\n           dir:     0, time: Thu Jan  1 00:00:00 1970 (0x00000000), 0 bytes\n"),
                  std::string::npos);
        // The matrix holds the database's lines.
        for (const char *row : {"0000000000000100  1           15 ", "0000000000000102  1           17 ",
                                "0000000000000104  1           19 "})
            EXPECT_NE(text.find(row), std::string::npos) << row;
        EXPECT_NE(text.find("No location lists (from .debug_loc)"), std::string::npos);
    }
    if (tz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
}

TEST_F(ElfTest, ProbeAndListingOfDamagedFiles) {
    run().processor = "QL14D84";
    run().verbose = 1;  // the symbol tables are listed too
    load_dir(fs::path(QEL_TEST_DATA) / "qel14");
    std::string good;
    ASSERT_EQ(elf_write(good, "x.elf"), 1);
    const Sections s(good);
    const uint32_t shoff = le32(good, 32);
    auto header = [&](const std::string &name) { return shoff + 40 * s[name].index; };
    struct Case {
        const char *what;
        std::function<void(std::string &)> damage;
        bool probe, listed;
        std::vector<unsigned> messages;
    } cases[] = {
        {"header cut short", [](std::string &b) { b.resize(40); }, false, false, {1037}},
        {"not ELF", [](std::string &b) { b[1] = 'X'; }, false, false, {}},
        {"64-bit class", [](std::string &b) { b[4] = 2; }, false, false, {}},
        {"section headers outside the file", [](std::string &b) { set32(b, 32, 0xFFFFFF00); }, true, false, {1037}},
        {"program headers outside the file", [](std::string &b) { set32(b, 28, 0x7FFFFFF0); }, true, false, {1037}},
        {"section header entries too short", [](std::string &b) { set16(b, 46, 8); }, true, false, {3631}},
        {"string table index too big", [](std::string &b) { set16(b, 50, 200); }, true, false, {}},
        {"section-name table outside the file", [&](std::string &b) { set32(b, header(".shstrtab") + 16, 0xFFFFFFF0); },
         true, false, {1037}},
        {"section name beyond the table", [&](std::string &b) { set32(b, header("text"), 0x7FFF); }, true, true, {}},
        {"symbol entry size 0", [&](std::string &b) { set32(b, header(".symtab") + 36, 0); }, true, true, {3632}},
        {"symbol table outside the file", [&](std::string &b) { set32(b, header(".symtab") + 16, 0xFFFFFF00); },
         true, true, {3630}},
        {"debug section outside the file", [&](std::string &b) { set32(b, header(".debug_info") + 20, 0xFFFFFF); },
         true, true, {666}},
        {"no abbreviation table", [&](std::string &b) { b[s[".shstrtab"].offset + le32(b, header(".debug_abbrev")) + 1] = 'X'; },
         true, true, {667}},
        {"unit longer than its section", [&](std::string &b) { set32(b, s[".debug_info"].offset, 0x10000); }, true, true,
         {3633}},
        {"unit too short", [&](std::string &b) { set32(b, s[".debug_info"].offset, 3); }, true, true, {659}},
        {"abbreviation offset outside", [&](std::string &b) { set32(b, s[".debug_info"].offset + 6, 0x9999); }, true,
         true, {660}},
        {"address size 3", [&](std::string &b) { b[s[".debug_info"].offset + 10] = 3; }, true, true, {661}},
        {"unknown abbreviation code", [&](std::string &b) { b[s[".debug_info"].offset + 11] = 0x7F; }, true, true,
         {658}},
        {"line program past its section", [&](std::string &b) { set32(b, s[".debug_line"].offset, 0x1000); }, true,
         true, {649}},
        {"line program too short", [&](std::string &b) { set32(b, s[".debug_line"].offset, 12); }, true, true, {644}},
        {"line program header cut", [&](std::string &b) { set32(b, header(".debug_line") + 20, 20); }, true, true,
         {649}},
        {"line section outside the file", [&](std::string &b) { set32(b, header(".debug_line") + 16, 0xFFFFFF00); },
         true, true, {666}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        c.damage(bad);
        captured_messages().clear();
        InputFile in = input(std::vector<uint8_t>(bad.begin(), bad.end()), "bad.elf");
        EXPECT_EQ(elf_probe(in), c.probe);
        CaptureStdout cap(dir_ / "listing.txt");
        EXPECT_EQ(elf_list(in), c.listed);
        std::vector<unsigned> got = messages();
        for (unsigned n : c.messages) EXPECT_NE(std::find(got.begin(), got.end(), n), got.end()) << n << captured_messages();
        if (!c.listed) {
            EXPECT_EQ(cap.text(), "");
        }
    }
}

TEST_F(ElfTest, DwarfSectionsOfOtherProducersAreListed) {
    // Call frames, names, address ranges, macros and location lists, made by
    // hand: an ELF file with those sections beside a minimal unit.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
    const std::string abbrev = std::string("\x01\x11\x00\x10\x06\x00\x00\x00", 8);
    const std::string info = u32(13) + u16(2) + u32(0) + std::string("\x04\x01", 2) + u32(0) + std::string("\0", 1);
    const std::string line = u32(40) + u16(2) + u32(23) + std::string("\x01\x01\xfb\x0e\x0a\x00\x01\x01\x01\x01\x00\x00\x00\x00", 14) +
                             std::string("\0x.c\0\0\0\0\0", 9) + std::string("\x00\x05\x02", 3) + u32(0x40) + std::string("\x01\x00\x01\x01", 4);
    const std::string frame = u32(16) + u32(0xFFFFFFFF) + std::string("\x01\0\x01\x7c\x0e\x0c\x01\x00\x00\x00\x00\x00", 12) +
                              u32(20) + u32(0) + u32(0x40) + u32(0x10) + std::string("\x44\x8e\x01\x00\x00\x00\x00\x00", 8);
    const std::string pubnames = u32(23) + u16(2) + u32(0) + u32(17) + u32(11) + std::string("main\0", 5) + u32(0);
    const std::string aranges = u32(28) + u16(2) + u32(0) + std::string("\x04\x00", 2) + u32(0) + u32(0x40) + u32(0x10) + u32(0) + u32(0);
    const std::string macinfo = std::string("\x03\x00\x01\x01\x05N 1\0\x04\x00", 11);
    const std::string loc = u32(0x40) + u32(0x50) + u16(3) + std::string("\x91\x7e\x50", 3) + u32(0) + u32(0);
    const std::vector<std::pair<std::string, std::string>> sections = {
        {".debug_abbrev", abbrev}, {".debug_info", info},         {".debug_line", line},
        {".debug_frame", frame},   {".debug_pubnames", pubnames}, {".debug_aranges", aranges},
        {".debug_macinfo", macinfo}, {".debug_loc", loc}};
    std::string names(1, '\0'), body;
    std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>> headers;  // name, offset, size
    for (const auto &[n, bytes] : sections) {
        headers.push_back({static_cast<uint32_t>(names.size()), {static_cast<uint32_t>(52 + body.size()), static_cast<uint32_t>(bytes.size())}});
        names += n + '\0';
        body += bytes;
    }
    const uint32_t names_name = static_cast<uint32_t>(names.size());
    names += std::string(".shstrtab") + '\0';
    headers.push_back({names_name, {static_cast<uint32_t>(52 + body.size()), static_cast<uint32_t>(names.size())}});
    body += names;
    std::string file = std::string("\x7f" "ELF\x01\x01\x01\xff", 8) + std::string(8, '\0') + u16(2) + u16(0) + u32(1) + u32(0) +
                       u32(0) + u32(static_cast<uint32_t>(52 + body.size())) + u32(0) + u16(52) + u16(32) + u16(0) + u16(40) +
                       u16(static_cast<uint32_t>(headers.size() + 1)) + u16(static_cast<uint32_t>(headers.size()));
    file += body + std::string(40, '\0');
    for (const auto &[name, where] : headers)
        file += u32(name) + u32(1) + u32(0) + u32(0) + u32(where.first) + u32(where.second) + std::string(16, '\0');
    ASSERT_EQ(file.size(), 52 + body.size() + 40 * (headers.size() + 1));
    const std::string text = listing(file);
    EXPECT_TRUE(messages().empty()) << captured_messages();
    for (const char *want : {
             "Common Information Entry @ 0x00000000\nsize=16 ver=1\nAugmentation: None\ncode align=1, data align=-4, return col=14\n"
             "        DW_CFA_def_cfa(r1, 0)\n",
             "Frame Description Entry @ 0x00000014\nsize=20 CIE_pointer=0x00000000 location range=0x00000040..0x00000050\n"
             "        DW_CFA_advance_loc(4, loc -> 0x00000044)\n        DW_CFA_offset(r14, -4)\n        DW_CFA_nop\n",
             "Set 1 @ 0x00000000\nsize=23, ver=2, offs=0x00000000, debug size=17\n  0x0000000B: \"main\"\n",
             "size=28, ver=2, offs=0x00000000 addrsize=4, segsize=0 (flat)\n  0x00000040..0x00000050\n",
             "  DW_MACINFO_start_file(0, 1)\n  DW_MACINFO_define(5, \"N 1\")\n  DW_MACINFO_end_file\n",
             "range=0x00000040..0x00000050 size=3\n  DW_OP_fbreg\n  DW_OP_breg14(-48)\n",
             "00001:  DW_LNE_set_address      : 0x0000000000000040\n",
         })
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n----\n" << text;
}

}  // namespace
