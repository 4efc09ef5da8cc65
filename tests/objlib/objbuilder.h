// Test helpers for object files: build object modules record by record,
// relocation expressions and object libraries; take object files and
// libraries apart again and print them as text.
//
// Entries of repeated-entry records (SYM, XSYM, RELOC, SIGNAT, RESERVE,
// FNINFO, FNGROUP, SEGMENT) added one after another share one record until
// the next entry would make its body longer than 509 bytes; any other record
// in between starts a new one.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace objb {

using Bytes = std::vector<uint8_t>;

constexpr unsigned kMaxBody = 509;

enum RecordType : uint8_t {
    TEXT = 1, PSECT = 2, RELOC = 3, SYM = 4, START = 5, END = 6, IDENT = 7, XPSECT = 8, SEGMENT = 9,
    XSYM = 10, SIGNAT = 11, FNINFO = 12, FNCONF = 13, SEGSTART = 14, PSECTLIM = 15, LISTRELOC = 16,
    LISTTEXT = 17, LISTFIX = 18, CONDSKIP = 19, RESERVE = 20, SPACELIM = 21, FNGROUP = 22, PSECTBOUND = 23,
};
const char *record_name(unsigned type);  // "TEXT", ...; null for other numbers

// Psect flags and symbol flags.
constexpr uint16_t F_GLOBAL = 0x10, F_OVERLAID = 0x40, F_ABSOLUTE = 0x80, F_ALIGN64K = 0x100, F_BIT = 0x400;
// Symbol kinds (low 4 bits of the flags).
constexpr uint16_t K_LABEL = 0, K_STACK = 1, K_COMMON = 2, K_REGISTER = 3, K_LINE = 4, K_FILE = 5,
                   K_EXTERN = 6, K_DEFINITION = 7, K_RELATIVE = 8;
// Relocation kinds (high nibble of the type byte; the low nibble is the size).
constexpr uint8_t R_ABS = 0x00, R_PSECT = 0x10, R_SYM = 0x20, R_EXPR = 0x30, R_PCPSECT = 0x40, R_PCSYM = 0x60,
                  R_PCEXPR = 0x70, R_ABS2 = 0x80, R_PSECTSEL = 0x90, R_SYMSEL = 0xA0, R_BITPSECT = 0xD0,
                  R_BITSYM = 0xE0, R_BITEXPR = 0xF0;

// Target byte order: entry k is the position of the byte of significance k.
struct ByteOrder {
    std::array<uint8_t, 4> map4{0, 1, 2, 3};
    std::array<uint8_t, 2> map2{0, 1};

    static ByteOrder little() { return {}; }
    static ByteOrder big() { return {{3, 2, 1, 0}, {1, 0}}; }
    bool operator==(const ByteOrder &) const = default;

    void put16(Bytes &out, uint32_t v) const;
    void put24(Bytes &out, uint32_t v) const;
    void put32(Bytes &out, uint32_t v) const;
    uint32_t get16(const uint8_t *p) const;
    uint32_t get24(const uint8_t *p) const;
    uint32_t get32(const uint8_t *p) const;
};

// A relocation expression; encoded with the closing opcode 0 unless
// unterminated() is asked for.
class Expr {
public:
    Expr &op(uint8_t opcode);                 // any opcode without operand
    Expr &push(uint32_t value);               // 3
    Expr &psect(const std::string &name);     // 16
    Expr &sym(const std::string &name);       // 32
    Expr &defined(const std::string &name);   // 20
    Expr &pc_psect(const std::string &name);  // 80
    Expr &pc_sym(const std::string &name);    // 96
    Expr &psect_sel(const std::string &name); // 144
    Expr &sym_sel(const std::string &name);   // 160
    Expr &text(const std::string &text);      // 19
    Expr &low() { return op(1); }
    Expr &high() { return op(2); }
    Expr &add() { return op(4); }
    Expr &sub() { return op(5); }   // top - second
    Expr &mul() { return op(6); }
    Expr &div() { return op(7); }   // top / second
    Expr &shl() { return op(8); }
    Expr &shr() { return op(9); }
    Expr &band() { return op(10); }
    Expr &bor() { return op(11); }
    Expr &bxor() { return op(12); }
    Expr &bnot() { return op(13); }
    Expr &neg() { return op(14); }
    Expr &mod() { return op(17); }
    Expr &range() { return op(18); }
    Expr &mexp() { return op(21); }
    Expr &sar() { return op(22); }
    Expr &abs() { return op(23); }
    Expr &unterminated();

    Bytes encode(const ByteOrder &order) const;

private:
    struct Item {
        uint8_t opcode;
        uint32_t value;
        std::string name;
    };
    std::vector<Item> items_;
    bool terminated_ = true;
};

struct XPsect {
    std::string name;
    uint32_t boundary = 0;
    uint16_t align = 0;
    uint16_t selector = 0;
    uint8_t space = 0;
    uint8_t delta = 0;
    uint8_t byte10 = 0;
    uint8_t attr = 0;
    std::optional<std::string> cls;      // class name
    std::optional<std::string> chained;  // psect this one is chained to (written after the class field)
};

struct SymEntry {
    std::string name;
    uint32_t value;
    uint16_t flags;
    std::string psect;
};

struct Version {
    uint8_t major, minor;
};

class ObjModule {
public:
    explicit ObjModule(ByteOrder order = ByteOrder::little()) : order_(order) {}
    const ByteOrder &order() const { return order_; }

    // IDENT declaring the module's own byte order; no version bytes when
    // the version is absent.
    ObjModule &ident(const std::string &machine = "QEL14", std::optional<Version> version = Version{3, 10});
    // IDENT declaring other maps than the module is written in.
    ObjModule &ident_maps(const ByteOrder &maps, const std::string &machine, std::optional<Version> version);
    ObjModule &text(uint32_t offset, const std::string &psect, const Bytes &data);
    ObjModule &psect(const std::string &name, uint16_t flags);
    ObjModule &reloc(uint16_t offset, uint8_t type, const std::string &name);
    ObjModule &reloc(uint16_t offset, uint8_t type, const Expr &expr);
    ObjModule &sym(const std::string &name, uint32_t value, uint16_t flags, const std::string &psect = "");
    ObjModule &xsym(const std::string &name, uint32_t value, uint16_t flags, uint16_t selector,
                    const std::string &psect = "");
    ObjModule &start(uint32_t address, const std::string &psect);
    ObjModule &end();
    ObjModule &xpsect(const XPsect &x);
    ObjModule &segment(const std::string &name, uint32_t length, uint32_t load, uint16_t selector, uint32_t link);
    ObjModule &signat(const std::string &name, uint16_t signature);
    ObjModule &fn_call(const std::string &caller, const std::string &callee);     // 1
    ObjModule &fn_argcall(const std::string &caller, const std::string &callee);  // 2
    ObjModule &fn_indcall(const std::string &name, uint16_t set);                 // 3
    ObjModule &fn_addrtaken(const std::string &name);                             // 4
    ObjModule &fn_sizes(const std::string &name, uint32_t autos, uint32_t args);  // 5
    ObjModule &fn_root(const std::string &name);                                  // 6
    ObjModule &fn_indarg(const std::string &name, uint16_t set);                  // 7
    ObjModule &fn_setlink(uint16_t set, uint16_t included);                       // 8
    ObjModule &fn_levelroot(const std::string &first, const std::string &root);   // 9
    ObjModule &fn_raw(const Bytes &subrecord);                                    // any sub-record
    ObjModule &fnconf(const std::string &frame, const std::string &prefix1, const std::string &prefix2,
                      std::optional<uint16_t> depth = std::nullopt);
    ObjModule &segstart(uint32_t address, const std::string &psect);
    ObjModule &psectlim(const std::string &name, uint32_t limit);
    ObjModule &listreloc(const std::string &fixup_file, const std::string &listing);
    ObjModule &listtext(const std::string &text);
    ObjModule &listfix(std::array<uint8_t, 4> value, uint8_t position, uint8_t type, uint8_t digits,
                       const Expr &expr);
    ObjModule &condskip(const Expr &expr);
    ObjModule &reserve(uint8_t space, uint32_t address, uint32_t size);
    ObjModule &spacelim(uint8_t space, uint32_t limit);
    ObjModule &fngroup(uint16_t group, const std::string &name);
    ObjModule &psectbound(const std::string &name, uint16_t flags, uint32_t low, uint32_t high);
    // A record with any type and body (no check of either).
    ObjModule &record(uint8_t type, const Bytes &body);
    // Bytes appended as they are (broken framing).
    ObjModule &raw(const Bytes &bytes);

    Bytes bytes() const;
    void write(const std::filesystem::path &path) const;

    // The SYM entries given so far, and the names that a library directory
    // lists for the module: global kinds 0, 2 and 7 define, kind 6 references.
    const std::vector<SymEntry> &symbols() const { return syms_; }

private:
    struct Rec {
        uint8_t type;
        Bytes body;
        bool entries = false;  // open for more entries of its type
        Bytes prefix;          // head repeated in every record of the entries (FNGROUP)
        bool is_raw = false;   // body holds raw bytes written in place of a record
    };
    ObjModule &whole(uint8_t type, const Bytes &body);
    ObjModule &entry(uint8_t type, const Bytes &entry, const Bytes &prefix = {});

    ByteOrder order_;
    std::vector<Rec> recs_;
    std::vector<SymEntry> syms_;
};

struct LibSymbol {
    std::string name;
    bool defined;
};

class ObjLibrary {
public:
    // A module with the directory symbols taken from its SYM entries.
    ObjLibrary &add(const std::string &name, const ObjModule &module);
    ObjLibrary &add(const std::string &name, const Bytes &module, const std::vector<LibSymbol> &symbols);
    Bytes bytes() const;
    void write(const std::filesystem::path &path) const;

private:
    struct Entry {
        std::string name;
        Bytes module;
        std::vector<LibSymbol> symbols;
    };
    std::vector<Entry> entries_;
};

// ---- Reading -----------------------------------------------------------------

struct Record {
    uint8_t type;
    Bytes body;
    size_t offset;  // of the header in the file
};

// The records of a file; false with a reason when the framing breaks (the
// records before the break are kept).
bool parse_records(const Bytes &file, std::vector<Record> &records, std::string *error = nullptr);

struct LibraryModule {
    std::string name;
    uint32_t length = 0;
    std::vector<LibSymbol> symbols;
    Bytes module;
};
bool parse_library(const Bytes &file, std::vector<LibraryModule> &modules, std::string *error = nullptr);

// Text forms, one line per record (and one indented line per entry).
// Returns false when the file is malformed (the text says where).
bool dump_object(const Bytes &file, std::string &text);
bool dump_library(const Bytes &file, std::string &text);

Bytes read_file(const std::filesystem::path &path);
void write_file(const std::filesystem::path &path, const Bytes &bytes);

// The dump program.
std::filesystem::path objdump_program();

}  // namespace objb
