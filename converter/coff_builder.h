// What the generic COFF and the Velmora COFF writers share: sections from the
// segments and data blocks, symbol entries and the string table, structure
// tags and type words, and the file and section headers. A writer gives the
// layout of its entries and type words and the few answers that depend on
// its target.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

#include "debuginfo.h"
#include "formats.h"
#include "symdb.h"

namespace coffw {

enum : uint8_t {
    C_AUTO = 1, C_EXT = 2, C_STAT = 3, C_REG = 4, C_EXTDEF = 5, C_LABEL = 6, C_MOS = 8, C_ARG = 9, C_STRTAG = 10,
    C_FIELD = 18, C_BLOCK = 100, C_FCN = 101, C_EOS = 102, C_FILE = 103, C_EOF = 107,
};

constexpr uint32_t kFileHeader = 20;
constexpr uint32_t kSectionHeader = 40;

// A symbol or auxiliary entry; only the layout's entry size of it is written.
using Entry = std::array<uint8_t, 20>;

struct Layout {
    uint32_t entry_size;    // 18 or 20
    uint32_t type_bytes;    // width of the type field at offset 14: 2 or 4
    uint32_t base_bits;     // bits of the base type in a type word
    uint32_t deriv_bits;    // bits of each derivation
    int16_t tag_section;    // section number of tag and member entries
    int16_t eos_section;    // section number of ".eos"
    uint32_t first_section; // sections before the segments' (an "ABS" section)
    uint32_t opt_header;    // size of the optional header
    bool long_names;        // section names over 8 characters go to the string table (else they are cut)
    bool spare_headers;     // header room is also kept for every segment
};

struct Section {
    std::string name;
    uint32_t paddr = 0, size = 0, scnptr = 0, lnnoptr = 0, nlines = 0, flags = 0;
};

struct Location {
    uint32_t address = 0, segment = 0;
};

struct TypeWord {
    uint32_t word = 0;
    bool has_aux = false;
    Entry aux{};
};

class Builder {
public:
    virtual ~Builder() = default;

protected:
    explicit Builder(const Layout &layout) : layout_(layout) {}

    // The base type word of a basic element (class, size in bytes).
    virtual uint32_t basic_word(uint32_t klass, uint32_t size) const = 0;
    // The size in bytes of a base type word.
    virtual uint32_t base_size(uint32_t code) const = 0;
    virtual uint32_t pointer_size() const = 0;
    virtual uint32_t program_unit() const = 0;
    virtual uint32_t data_unit() const = 0;

    bool is_program_class(uint32_t class_index) const;
    uint32_t section_of(Location loc) const;
    uint32_t string_offset(const std::string &s);
    void put_name(uint8_t *field, const std::string &name);
    size_t add(const std::string &name, uint32_t value, int16_t section, uint32_t type, uint8_t klass, uint8_t naux);
    size_t add_aux(const Entry &aux);
    size_t add_aux() { return add_aux(Entry{}); }
    uint8_t *at(size_t index) { return entries_[index].data(); }
    uint8_t klass_at(size_t index) const { return entries_[index][layout_.entry_size - 2]; }
    // The auxiliary entry of a type word, when it has one; the tags it waits for point at it.
    void add_type_aux(const TypeWord &w);
    // An entry with a type word and its auxiliary entry; the tags waited for are filled in.
    size_t add_typed(const std::string &name, uint32_t value, int16_t section, const TypeWord &w, uint8_t klass);

    TypeWord type_word(const TypeChain &chain);
    void write_tags(const TypeChain &chain);
    void fill_pending();

    // The lines of each function's source file within its first and last line,
    // in program classes, that `keep` accepts, into the function's list.
    template <typename Keep>
    void collect_function_lines(Keep keep);

    // A line entry placed under the "_text" section that holds its own address.
    struct PlacedLine {
        ModuleFile *file;
        LineEntry *line;
        DebugSymbol *scope;  // the function, or none (a line of an assembly source)
    };
    // Per data block (index 0 for "_text0"), the lines of each function scope
    // written (functions in order, each one's lines in order), then, with
    // `assembly`, the lines of the assembly sources (files ending ".as") at a
    // nonzero address. Each entry goes where its own address lies, which need
    // not be the section of its function's entry address.
    std::vector<std::vector<PlacedLine>> place_lines(bool assembly) const;

    // Sections of the segments outside the program classes, then one "_text<n>"
    // section per data block, whose bytes follow the headers.
    void build_sections(std::string &out, const Section *first);
    // The symbol entries and the string table, at the end of the file.
    void append_symbols(std::string &out) const;
    // The header fields after the magic, and the section headers after the
    // optional header.
    void put_headers(std::string &out, uint32_t symptr, uint32_t flags);
    static uint32_t timestamp();

    const Layout layout_;
    std::vector<Section> sections_;
    std::vector<bool> dropped_;  // per database segment
    uint32_t blocks_first_ = 0;  // section number of "_text0"
    std::vector<std::pair<uint64_t, uint32_t>> block_starts_;  // (byte address, block index), by address
    std::vector<Entry> entries_;
    std::vector<std::string> strings_;
    std::unordered_map<std::string, uint32_t> string_at_;
    uint32_t string_length_ = 4;
    std::vector<DebugSymbol *> functions_;
    TypeTable tags_;
    std::deque<TypeChain> tag_keys_;
    std::vector<std::pair<TypeElement, size_t>> pending_;
    int counter_ = 0;
    uint32_t offset_ = 0;
};

template <typename Keep>
void Builder::collect_function_lines(Keep keep) {
    for (DebugSymbol *f : functions_) {
        if (f->first_line == 0) continue;
        const uint32_t last = f->last_line ? f->last_line : f->first_line;
        ModuleFile *file = f->has_second ? db_file(f->second) : nullptr;
        if (file && file->name == f->second) {
            for (LineEntry *l : file->lines) {
                if (!is_program_class(l->segment)) continue;
                if (l->line < f->first_line || l->line > last) continue;
                if (keep(*l)) f->coff_lines.push_back(l);
            }
        }
    }
}

// Runs a writer over a buffer that becomes `out` only when the writer
// succeeds: 1, else 0 with `out` untouched.
template <typename Writer>
int write_file(std::string &out, const std::string &path) {
    Writer w(path);
    std::string bytes;
    if (!w.write(bytes)) return kNoOutput;  // refused: said why, leaves no file
    out = std::move(bytes);
    return 1;
}

}  // namespace coffw
