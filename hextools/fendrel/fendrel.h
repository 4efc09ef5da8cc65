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
    // Stores bytes; message 1343 for the first conflicting byte of each page chunk.
    bool store(uint32_t address, const uint8_t *bytes, uint32_t count);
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

// ---- Run state -----------------------------------------------------------------------

struct FendrelState {
    FendrelOptions opt;
    MemoryImage image;
    ByteOrder order = kLittleEndian;  // from IDENT
    std::string machine;
    std::map<std::string, uint32_t> linker_symbols;  // the names header formats read
    unsigned segments = 0;
    std::optional<uint32_t> start;
    uint32_t start_segment = 0;
    uint32_t text_address = 0;
    OutFile output;
    OutFile symbols;
    bool stopped = false;  // a table overflowed: the run ends
};

extern FendrelState fs;

// options.cpp
bool read_number(const char *&cursor, uint32_t &value);
int fendrel_main(int argc, char **argv);
void fendrel_exit_hook(int status);

// readobj.cpp
bool read_object(const std::vector<uint8_t> &object);

// writers.cpp
OutFormat chosen_format();
const char *format_name(OutFormat f);
bool format_available(OutFormat f);
bool format_is_binary(OutFormat f);
void write_image();
