// fendrel: turns the linked object into a load image. The first pass reads
// the object into a paged memory image; the second writes the image in the
// chosen format. The whole run state lives in one FendrelState.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "objfmt.h"
#include "outfile.h"

// ---- Options ----------------------------------------------------------------------------

// The output formats a command line can choose; one row each in the writer registry.
enum class OutFormat {
    INTEL,      // default, -I for type-04 records
    MOTOROLA,   // -M, -MA
    TEK,        // -T
    TEK_EXT,    // -TE
    BINARY,     // -B
    TAGGED,     // -UB
    A_FORMAT,   // -A
    D_FORMAT,   // -D
    E_FORMAT,   // -E, -8
    H_FORMAT,   // -H
    P_FORMAT,   // -P, -N
    U_FORMAT,   // -U
    X_FORMAT,   // -x
};

struct FendrelOptions {
    bool a_format = false, d_format = false, e_format = false, e_two_group = false, h_format = false;
    bool p_format = false, n_format = false, u_format = false, tagged = false, x_format = false;
    bool binary = false, motorola = false, motorola_symbols = false, tek = false, tek_ext = false;
    bool intel_linear = false, reverse_order = false, segments_table = false;
    bool reloc = false, reloc_l = false;
    bool fill = false;
    uint32_t fill_value = 0, fill_end = 0;
    bool fill_end_given = false;
    uint32_t a_number = 0, e_number = 0, p_number = 0, u_value = 0;
    bool e_number_given = false, p_number_given = false, u_tag_t = false;
    std::string x_text;
    bool base_given = false;
    uint32_t base = 0;
    bool checksums = false;
    std::string checksum_file;
    std::string reloc_symbol = "__Lbss";
    bool symbol_file_given = false;
    std::string symbol_file;
    bool symbols_in_p = false;
    bool record_length_given = false;
    unsigned record_length = 0;  // 0 means 16
    unsigned align = 0;          // 0: none
    unsigned error_limit = 3;
    std::string input = "l.obj";
    std::string output;          // empty: "l.hex", or "l.com" for binary output
    std::string image_file;      // --image: the image's bytes from this Intel HEX file
};

// ---- Memory image --------------------------------------------------------------------

constexpr uint32_t kPageBytes = 1024;
constexpr unsigned kMaxPages = 4000;
constexpr unsigned kMaxBuffers = 150;

struct ImagePage {
    enum State : uint16_t { RELEASED = 0, SWAPPED = 3, IN_MEMORY = 5 };
    uint32_t number = 0;
    uint64_t high = 0;            // one past the highest stored address
    uint64_t low = 0;             // lowest stored address
    std::optional<uint64_t> swap; // position of the page's copy in the swap file
    std::unique_ptr<uint8_t[]> buffer;  // kPageBytes data bytes, then kPageBytes stored flags
    int prev = -1, next = -1;     // recency list (indexes into the page table)
    State state = RELEASED;

    bool has_data() const { return high > low; }
    uint8_t *data() { return buffer.get(); }
    uint8_t *flags() { return buffer.get() + kPageBytes; }
};

class MemoryImage {
public:
    // The fill pattern of new pages and the 2-byte order map it is laid out by.
    void set_fill(uint32_t fill, const ByteOrder &order);
    // Stores bytes; message 1343 for the first conflicting byte of each page
    // chunk unless the bytes are meant to replace what is there.
    bool store(uint32_t address, const uint8_t *bytes, uint32_t count, bool replace = false);
    // Makes page n current, creating or reloading it; null after a fatal message.
    ImagePage *select(uint32_t n);
    // The pages in use, by ascending page number (indexes into the table).
    std::vector<int> sorted_pages() const;
    ImagePage &page(int index) { return pages_[size_t(index)]; }
    uint32_t highest_end() const { return highest_end_; }
    void release();
    void close_swap();

private:
    void link_head(int index);
    void unlink(int index);
    bool evict_into(std::unique_ptr<uint8_t[]> &out);

    std::vector<ImagePage> pages_;
    std::unordered_map<uint32_t, int> index_;  // page number -> table index
    int head_ = -1;
    unsigned buffers_ = 0;
    uint32_t highest_end_ = 0;
    std::array<uint8_t, kPageBytes> fill_page_{};
    FILE *swap_ = nullptr;
    std::string swap_name_;
    uint64_t swap_end_ = 0;
};

// ---- Segments, relocations, checksums ---------------------------------------------------

// One SEGMENT entry of the object (only when -A, -x or -g asks for the table).
struct LoadSegment {
    uint32_t size = 0, base = 0, link = 0;
    uint16_t selector = 0, kind = 0, flags = 0;
    std::vector<uint32_t> relocs;  // A format with -L: fix-up offsets from the base
};
constexpr unsigned kMaxSegments = 128;

// One collected relocation: the fix-up address and, for the two-class
// table, the class of its psect.
struct RelocEntry {
    uint32_t address = 0;
    uint16_t cls = 0;
};

// One checksum entry: the bytes of [start, end] summed from the
// initial value and stored over [dest, dest_end].
struct ChecksumSpec {
    uint32_t start = 0, end = 0, dest = 0, dest_end = 0, initial = 0;
};
constexpr unsigned kMaxChecksums = 256;

// ---- Run state -----------------------------------------------------------------------

struct FendrelState {
    FendrelOptions opt;
    MemoryImage image;
    ByteOrder order = kLittleEndian;  // from IDENT
    std::string machine;
    std::map<std::string, uint32_t> linker_symbols;  // the names header formats read
    std::optional<uint32_t> start;
    uint32_t start_segment = 0;
    uint32_t text_address = 0;
    OutFile output;
    OutFile symbols;
    bool stopped = false;  // a table overflowed or the output failed: the run ends without an image

    // Symbol tables of the header formats, built during the first pass.
    uint32_t symbol_count = 0;
    uint32_t string_size = 4;           // -U string table, its size field included
    std::vector<uint8_t> sym_entries;   // -U, -P entries; -A and -x records
    std::vector<uint8_t> sym_names;     // -U string table; -A names
    uint32_t xsym_table_size = 0;       // -x: records and names

    std::vector<LoadSegment> segments;
    bool segments_full = false;

    std::vector<RelocEntry> relocs;
    uint32_t reloc_count = 0;           // kept entries, segment lists included
    uint32_t reloc_position = 0;        // value of the relocation symbol; replaced by the P and N headers
    bool dos_header_table = false;      // the table went to file offset 64
    bool reloc_count_full = false;

    std::vector<ChecksumSpec> checksums;

    int64_t base = 0;                   // image address at file offset 0 of a binary output
    uint16_t crc = 0;                   // tagged binary
};

extern FendrelState fs;
extern FendrelState fs;

// options.cpp
bool read_number(const char *&cursor, uint32_t &value);
int fendrel_main(int argc, char **argv);
void fendrel_exit_hook(int status);

// readobj.cpp
bool read_object(const std::vector<uint8_t> &object);
// The image's bytes from an Intel HEX file (--image), in place of the
// object's TEXT records; false (after a message) for a file that is not a
// whole, valid HEX image.
bool read_image_file(const std::string &name);
uint32_t linker_symbol(const char *name);

// writers.cpp: the format registry and the output pass
OutFormat chosen_format();
bool format_is_binary(OutFormat f);
void write_image();
uint32_t lowest_stored_address();

// output.cpp: fields in the target byte order and positioned writes
// A field of `width` bytes (1, 2 or 4) in the target byte order; `mirror`
// reverses it (the -V option for headers and tables).
void put_field(uint8_t *p, unsigned width, uint32_t value, bool mirror);
// Header and table bytes: every field in the target order, mirrored by -V.
class FieldBuffer {
public:
    FieldBuffer &u8(uint32_t v);
    FieldBuffer &u16(uint32_t v);
    FieldBuffer &u32(uint32_t v);
    FieldBuffer &zeros(size_t n);
    FieldBuffer &text(const std::string &s, size_t width);  // cut or padded with zeros
    FieldBuffer &bytes(const uint8_t *p, size_t n);
    void put16_at(size_t at, uint32_t v);
    const std::vector<uint8_t> &data() const { return b_; }
    size_t size() const { return b_.size(); }
private:
    std::vector<uint8_t> b_;
};
// Writes at a file position of the output (413 and the run stopped on failure).
bool out_write_at(int64_t position, const uint8_t *bytes, size_t count);
bool out_write_at(int64_t position, const std::vector<uint8_t> &bytes);
// Writes at the current position of the output.
bool out_write(const uint8_t *bytes, size_t count);
// Makes the output at least `size` bytes long (zeros; no write when it is already).
bool out_extend(int64_t size);
int64_t out_position();
// The byte the fill value gives the address (target order, never mirrored).
uint8_t fill_byte(uint32_t address);
// Writes the fill pattern for [from, to) at file position from - base.
bool write_fill(uint32_t from, uint32_t to);
// Writes the image's bytes of [start, start + length) at address + offset;
// with -F the gaps between pieces take the fill pattern.
bool image_write_range(uint32_t start, uint32_t length, int64_t offset);

// binary.cpp: plain binary and the tagged binary
void binary_data(uint32_t address, const uint8_t *bytes, unsigned length);
void binary_end();
void binary_reset(uint32_t cursor);
void tagged_header();
void tagged_symbol(uint32_t value, uint16_t flags, const std::string &psect, const std::string &name);
void tagged_data(uint32_t address, const uint8_t *bytes, unsigned length);
void tagged_end(uint32_t start);

// tektronix.cpp
void tek_data(FILE *out, uint32_t address, const uint8_t *bytes, unsigned length);
void tek_end(FILE *out, uint32_t start);
void tek_ext_data(FILE *out, uint32_t address, const uint8_t *bytes, unsigned length);
void tek_ext_end(FILE *out, uint32_t start);
// One extended record line: "%", length, type, checksum, body.
void put_tek_record(FILE *out, const std::string &body, char type);

// exeheaders.cpp: the executable headers (each returns the binary base) and their symbols
int64_t write_e_header();
int64_t write_two_group_header();
int64_t write_p_header();
int64_t write_n_header();
int64_t write_h_header();
int64_t write_u_header();
void u_symbol(uint32_t value, uint16_t flags, const std::string &psect, const std::string &name);
void p_symbol(uint32_t value, const std::string &psect, const std::string &name);
void append_symbols();

// checksums.cpp
bool read_checksum_specs();
bool apply_checksums();

// reloctab.cpp
void collect_relocs(const uint8_t *body, unsigned length);
void write_reloc_table();

// segments.cpp
bool segment_record(const uint8_t *body, unsigned length);
void xsym_symbol(uint32_t value, uint16_t flags, uint16_t selector, const std::string &psect,
                 const std::string &name);
void store_segment_table();
void write_a_image();
int64_t write_x_image();
void write_d_image();
