// The classic COFF family beside the Velmora layout: the processor variants of
// the generic COFF unit, and what its reader, the ICOFF unit and the .COD unit
// share (a bounded view of an input, the class and flag names).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// A bounded view of an input file: every table is taken through `at`, which
// never gives bytes past the end of the file.
class ByteView {
public:
    explicit ByteView(const std::vector<uint8_t> &bytes) : b_(bytes) {}
    // The bytes at [offset, offset + n) or null when they run past the end.
    const uint8_t *at(uint64_t offset, uint64_t n) const {
        if (offset > b_.size() || n > b_.size() - offset) return nullptr;
        return b_.data() + offset;
    }
    uint64_t size() const { return b_.size(); }

private:
    const std::vector<uint8_t> &b_;
};

// Names the Velmora printer gives storage classes, header flag bits (0 to 12)
// and section flag bits (1 to 16); null where there is none.
const char *velcoff_class_name(int klass);
const char *velcoff_header_flag(int bit);
const char *velcoff_section_flag(int bit);

namespace coff {

// The 20-byte file header the generic COFF and the ICOFF readers start from:
// the magic always big-endian, the other fields in the current byte order.
struct Header {
    uint16_t magic = 0, nsections = 0, opthdr = 0, flags = 0;
    uint32_t stamp = 0, symptr = 0, nsyms = 0;
};
// The magic high byte first unless `magic_high_first` is false (then it is in
// the current byte order like the rest).
Header header_of(const uint8_t *p, bool magic_high_first = true);

// A string table of a COFF-family file within the file's bytes.
struct StringTable {
    const uint8_t *base = nullptr;
    uint64_t length = 0;
    uint32_t first = 4;  // offsets below it hold no text (a counted table's length field)
    // The text at an offset; false when the offset lies outside the table.
    bool text(uint32_t offset, std::string &out) const;
    // The text at an offset; message 3607 with the offset and `path` when it lies outside.
    std::string name_at(uint32_t offset, const std::string &path) const;
};
// The table at `at` that begins with its own 32-bit length (messages 1037, 1038); false on failure.
bool read_counted_strings(const ByteView &v, uint64_t at, StringTable &st);
// The table from `at` to the end of the file (message 1037 when `at` lies past it); false on failure.
bool read_trailing_strings(const ByteView &v, uint64_t at, StringTable &st);
// Up to `max` characters, ending at the first 0.
std::string inline_text(const uint8_t *p, int max);
// A name field: up to 8 characters inline, or four zero bytes and a string table offset.
std::string name_field(const uint8_t *field, const StringTable &st, const std::string &path);
// The listing's description of a symbol entry of the classes both COFF
// printers describe alike (variables, labels, functions, blocks, tags and
// members, bit fields); false, with nothing printed, for any other class.
bool print_entry_detail(std::FILE *out, unsigned klass, const std::string &name, uint32_t value,
                        const std::string &section, const std::string &type, const uint8_t *aux);

// Walks the line-number tables of `nsections` 40-byte section headers at
// `headers`: `start(section, count, offset)` before each non-empty table, then
// `entry(address, line)` for each of its entries of `entry_size` bytes (a
// 32-bit address, then a 16-bit line when the size is 6, else a 32-bit one;
// line 0 marks the symbol entry `address`). Message 1037 and false when a
// table runs past the file.
bool for_each_line_entry(const ByteView &v, const uint8_t *headers, uint32_t nsections, uint32_t entry_size,
                         const std::function<void(uint32_t section, uint32_t count, uint32_t offset)> &start,
                         const std::function<void(uint32_t address, uint32_t line)> &entry);

// The listing's text of a type word: derived types (pointer, function, array)
// from `base_bits` up in fields of `derived_bits` (codes 1, 2, 3), then the
// base type's name (`base_name` gives it, null for an unknown code); with an
// auxiliary entry, array bounds, a function's line pointer and a structure's size.
std::string type_text(uint32_t type, const uint8_t *aux, int base_bits, int derived_bits,
                      const char *(*base_name)(uint32_t code));

struct Variant {
    const char *name;
    uint32_t magic;
    uint32_t header_flags;
    uint32_t big_endian;
    const uint32_t *sizes;  // by base type code 0 to 16
    uint32_t pointer_size;
    uint32_t line_entry;
    uint32_t program_unit;
    uint32_t data_unit;
};

// Row 0 stands for no variant; the rows after it end with a row without a name.
const Variant *variants();
// The variant in use (0: none yet). The probe sets it; the writer picks one
// from -p only while it is 0.
int variant();
void set_variant(int row);
// The first row whose name holds `text` without regard to case; 0 when none.
int variant_for(const std::string &text);
// Variants of the 24- and 30-bit signal controllers (magic 0x3612).
bool is_ds(int row);

}  // namespace coff

namespace icoff {
int variant();
void set_variant(int row);
}  // namespace icoff
